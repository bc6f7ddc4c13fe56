"""The last words of each test script here: every problem on a line of its
own, then what was checked and how many problems, and the exit status."""


def report(problems, checked):
    """`checked` says what was checked, e.g. "29 cases"; returns 1 when
    there were problems, 0 when none."""
    for problem in problems:
        print("FAIL", problem)
    print(f"{checked}, {len(problems)} problems")
    return 1 if problems else 0
