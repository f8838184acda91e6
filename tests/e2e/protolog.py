"""What a tamblo's WAYLAND_DEBUG protocol log tells of its windows, for compositors that give a test no window list
of their own (mutter and weston headless)."""

import re


class ProtocolLog:
    """What Tamblo's WAYLAND_DEBUG log says of its toplevels: their titles, whether each was configured (mapped)
    and destroyed, and which surface has the keyboard."""

    REQUEST = re.compile(r"-> (\w+)@(\d+)\.(\w+)\((.*)\)$")
    EVENT = re.compile(r"\] (\w+)@(\d+)\.(\w+)\((.*)\)$")

    def __init__(self, text):
        self.toplevels = {}  # toplevel id -> {"xdg", "surface", "title", "mapped", "gone"}
        self.surfaces = {}  # xdg_surface id -> wl_surface id
        self.keyboard_on = None
        self.lines = text.splitlines()
        for line in self.lines:
            self._read(line)

    def _read(self, line):
        request = self.REQUEST.search(line)
        if request:
            interface, object_id, name, args = request.groups()
            if interface == "xdg_wm_base" and name == "get_xdg_surface":
                xdg, surface = re.findall(r"@(\d+)", args)[:2]
                self.surfaces[xdg] = surface
            elif interface == "xdg_surface" and name == "get_toplevel":
                toplevel = re.search(r"xdg_toplevel@(\d+)", args).group(1)
                self.toplevels[toplevel] = {"xdg": object_id, "surface": self.surfaces.get(object_id),
                                            "title": None, "mapped": False, "gone": False}
            elif interface == "xdg_toplevel" and object_id in self.toplevels:
                if name == "set_title":
                    self.toplevels[object_id]["title"] = re.match(r'"(.*)"$', args).group(1)
                elif name == "destroy":
                    self.toplevels[object_id]["gone"] = True
            elif interface == "xdg_surface" and name == "ack_configure":
                for toplevel in self.toplevels.values():
                    if toplevel["xdg"] == object_id and not toplevel["gone"]:
                        toplevel["mapped"] = True
            return
        event = self.EVENT.search(line)
        if event and event.group(1) == "wl_keyboard":
            if event.group(3) == "enter":
                self.keyboard_on = re.search(r"wl_surface@(\d+)", event.group(4)).group(1)
            elif event.group(3) == "leave":
                self.keyboard_on = None

    def shown(self, title):
        return [toplevel for toplevel in self.toplevels.values()
                if toplevel["title"] == title and toplevel["mapped"] and not toplevel["gone"]]


def drawn_subsurfaces(log):
    """The subsurfaces a client made and drew into: libdecor's plugin draws a title bar and borders that way, and the
    plugin that draws nothing makes none."""
    parts = {re.search(r"new id wl_subsurface@\d+, wl_surface@(\d+)", line).group(1) for line in log.lines
             if "-> wl_subcompositor@" in line and ".get_subsurface(" in line}
    return {part for part in parts for line in log.lines if re.search(rf"-> wl_surface@{part}\.attach\(wl_buffer@", line)}
