# Starts Orca with its debug log written line by line, so that a test can follow the log as it grows.
# Orca opens the file named by --debug-file with Python's default block buffering; the
# lines a test waits for would otherwise reach the file only when a buffer fills.
#   python3 orca_flushing.py LOG_FILE [orca options...]
import builtins
import runpy
import sys

log_path = sys.argv[1]
real_open = builtins.open


def line_buffered_open(file, mode='r', *args, **kwargs):
    if file == log_path and 'w' in mode:
        return real_open(file, mode, buffering=1, encoding='utf-8')
    return real_open(file, mode, *args, **kwargs)


builtins.open = line_buffered_open
sys.argv = ['orca', '--debug-file', log_path] + sys.argv[2:]
runpy.run_path('/usr/bin/orca', run_name='__main__')
