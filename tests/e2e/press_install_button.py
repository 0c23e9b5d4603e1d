# Presses the install button of the tool with process id PID through AT-SPI, once it is
# offered (enabled); waits for it as long as it takes (the test that runs it bounds that).
#   press_install_button.py PID
import sys
import time

import pyatspi

PID = int(sys.argv[1])
POLL_S = 0.2


def find_button(node):
    if node is None:
        return None
    if node.getRoleName() == 'push button' and node.getState().contains(pyatspi.STATE_SHOWING):
        return node
    for i in range(node.childCount):
        found = find_button(node.getChildAtIndex(i))
        if found is not None:
            return found
    return None


while True:
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.get_process_id() != PID:
            continue
        button = find_button(app)
        if button is not None and button.getState().contains(pyatspi.STATE_ENABLED):
            action = button.queryAction()
            for i in range(action.nActions):
                if action.getName(i) == 'Press':
                    action.doAction(i)
                    print('pressed', button.name)
                    sys.exit(0)
    time.sleep(POLL_S)
