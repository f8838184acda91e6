"""An accepted answer reaches the started program as typed, after the program group and one space."""

from session import RECORDER_PATH, WineTestCase

TEN = "0123456789"


class Answers(WineTestCase):

    def test_answer_is_appended_after_one_space_as_typed(self):
        program = '"%s" /fixed Ünï' % RECORDER_PATH
        recorder = '"%s"' % RECORDER_PATH
        rows = [
            # Spaces typed around the answer are kept: two spaces after the program, one at the end.
            ("spaces around the answer, after fixed arguments", "[Your name?] [%s] [L=3]" % program, " abc ",
             program + "  abc "),
            ("the box takes 40 characters", "[Name?] [%s] [L=40]" % recorder, TEN * 4 + "abcde",
             recorder + " " + TEN * 4),
            # cmd.exe runs a batch file, which hands the recorder the answer as its arguments.
            ("a batch file as the program", "[Name?] [%s] [W=Y]" % self.batch_file(), "hello big world",
             recorder + " hello big world"),
        ]
        for name, tail, typed, command in rows:
            with self.subTest(name), self.start(tail) as run:
                run.answer(typed)
                self.assert_started(run, command)

    def test_short_answer_is_refused_and_the_box_emptied(self):
        with self.start('[Name?] ["%s"] [L=3]' % RECORDER_PATH) as run:
            run.answer(" ab ")
            # The window is still there with an empty box: the next answer arrives alone.
            run.answer("abc")
            self.assert_started(run, '"%s" abc' % RECORDER_PATH)
