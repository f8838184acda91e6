"""The failure path on Windows: one box titled "Tamblo Input Error", then status 2 with nothing started."""

from session import WineTestCase, winpath
from xharness import FAIL_TITLE, MAIN_TITLE


class Failures(WineTestCase):

    def test_bad_command_line_shows_only_the_failure_box(self):
        with self.start("[Your name?] no program group") as run:
            run.focus(FAIL_TITLE)
            self.assertEqual(self.x.windows(MAIN_TITLE), [], "query windows shown")
            self.assert_failed(run)

    def test_program_that_cannot_start_fails_after_ok(self):
        rows = [
            ("missing program", winpath("/nonexistent/nothing.exe"), "abc"),
            # An answer that cmd.exe would act on never reaches a batch file.
            ("batch file, answer with cmd.exe's characters", self.batch_file(),
             'a & echo pwned>pwned.txt | echo "%OS%"^!'),
        ]
        for name, program, typed in rows:
            with self.subTest(name), self.start("[Name?] [%s]" % program) as run:
                run.answer(typed)
                self.assert_failed(run)
