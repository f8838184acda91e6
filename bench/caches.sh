# shellcheck shell=bash
# Sourced by bench/common.sh and bench/sway, which define log: brings the caches a desktop has up to date.
# Every candidate runs as a desktop runs it. There, dpkg's triggers and the session's start have built the
# font, icon, pixbuf loader and settings schema caches; a tool started before they exist scans fonts and icon
# themes itself, and its figures say more about the machine than about the tool.
log "building fontconfig's, the icon themes', GTK's and GLib's caches where they are missing or stale"
fc-cache >&2 || log "fc-cache failed"
for theme in /usr/share/icons/*/index.theme; do
  [ -e "${theme}" ] || continue
  gtk-update-icon-cache --quiet "$(dirname "${theme}")" >&2 || log "gtk-update-icon-cache failed on ${theme}"
done
for query in /usr/lib/*/gdk-pixbuf-2.0/gdk-pixbuf-query-loaders; do
  if [ -x "${query}" ]; then "${query}" --update-cache >&2 || log "${query} failed"; fi
done
glib-compile-schemas /usr/share/glib-2.0/schemas >&2 || log "glib-compile-schemas failed"
