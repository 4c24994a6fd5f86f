"""Opening the program's menus from a pty test."""


def open_menu(test, app, alt, item_text, tries=3, seconds=2):
    """Types Alt+letter until the menu showing item_text is open: a table hand-over right after
    a command may take the first one. Fails the test when the menu does not open."""
    for _ in range(tries):
        app.type(alt)
        try:
            app.wait_for(lambda: item_text in app.screen.all_text(), item_text, seconds)
            return
        except AssertionError:
            continue
    test.fail("the menu with " + item_text + " did not open\n" + app.screen.all_text())
