"""An alarm's KeyboardInterrupt during a call: how long after the alarm the call gave up."""
import signal
import time

import pytest


def seconds_late(call, after):
    """Runs call() with an alarm after `after` seconds; the call must be interrupted by it."""
    previous = signal.signal(signal.SIGALRM, signal.default_int_handler)
    try:
        signal.setitimer(signal.ITIMER_REAL, after)
        start = time.perf_counter()
        fitted = False
        with pytest.raises(KeyboardInterrupt):
            call()
            fitted = True
            time.sleep(10)
        late = time.perf_counter() - start - after
        assert not fitted, "the work was over before the alarm: too little to tell"
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    return late
