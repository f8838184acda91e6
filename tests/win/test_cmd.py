"""Answers for programs that cmd.exe parses: a batch file, or cmd.exe named in the program group. The program
group alone decides it, and such a program never gets an answer that cmd.exe or the batch file would act on."""

import os

from session import RECORDER_PATH, WineTestCase, winpath
from xharness import MAIN_TITLE


class Cmd(WineTestCase):

    def for_each_batch(self):
        """A batch file that expands its arguments, unquoted, inside a for loop's parentheses."""
        path = os.path.join(self.x.dir, "ForEach.cmd")
        with open(path, "w", encoding="ascii", newline="\r\n") as f:
            f.write('@for %%%%x in (%%*) do @"%s" %%%%x\n' % RECORDER_PATH)
        return winpath(path)

    def paste_answer(self, run, text):
        """Enters the answer through the clipboard, since synthetic keys cannot type every character into Wine."""
        self.x.copy(text.encode())
        run.focus(MAIN_TITLE)
        self.x.key("ctrl+v", "Return")

    def test_a_program_that_is_not_cmd_gets_cmd_characters_as_typed(self):
        # The answer is not part of the program group: a batch file's name in it changes nothing.
        answer = 'R&D.cmd (a) %b% ^!"<>|'
        with self.start("[Name?] [%s]" % RECORDER_PATH) as run:
            self.paste_answer(run, answer)
            self.assert_started(run, "%s %s" % (RECORDER_PATH, answer))

    def test_cmd_named_outright_takes_an_answer_it_would_not_act_on(self):
        with self.start('[Name?] [cmd /c "%s"]' % self.batch_file()) as run:
            run.answer("hello")
            self.assert_started(run, '"%s" hello' % RECORDER_PATH)

    def test_an_answer_cmd_or_the_batch_file_would_act_on_is_refused(self):
        rows = [
            # Without the refusal the loop would end at the answer's ")" and run the answer's command.
            ("a batch file that expands %* in a for loop", "[Name?] [%s]" % self.for_each_batch(),
             "a) do mkdir pwned (b"),
            ("cmd named outright", '[Name?] [cmd /c "%s"]' % self.batch_file(), "x & mkdir pwned"),
            ("cmd.exe named by its path, in capitals", '[Name?] [C:\\WINDOWS\\SYSTEM32\\CMD.EXE /c "%s"]'
             % self.batch_file(), "x & mkdir pwned"),
        ]
        for name, tail, answer in rows:
            with self.subTest(name), self.start(tail) as run:
                self.paste_answer(run, answer)
                self.assert_failed(run)

    def test_a_batch_file_or_cmd_spelled_another_way_is_still_found(self):
        # Windows normalises a path before it opens it: each of these opens the batch file or cmd.exe, and
        # without the refusal cmd.exe would run the answer's mkdir.
        batch = self.batch_file()
        cmd = "C:\\windows\\system32\\cmd.exe"
        rows = [
            ("a batch file's path ending in \\.", "[Name?] [%s\\.]" % batch),
            ("a batch file's path ending in x\\..", "[Name?] [%s\\x\\..]" % batch),
            ("a batch file's path with / for \\, ending in /.", "[Name?] [%s/.]" % batch.replace("\\", "/")),
            ("cmd.exe's path ending in \\.", "[Name?] [%s\\. /c echo]" % cmd),
            ("cmd.exe's path ending in \\., in quotes", '[Name?] ["%s\\." /c echo]' % cmd),
        ]
        for name, tail in rows:
            with self.subTest(name), self.start(tail) as run:
                self.paste_answer(run, "x & mkdir pwned")
                self.assert_failed(run)
