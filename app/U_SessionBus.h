#pragma once

// A start without a session bus, on a display, whose user's home cannot be
// written (a service account, a fresh account with HOME=/nonexistent): the
// desktop's accessibility bridge asks D-Bus for the session bus while the
// first control is made, and D-Bus, having no address, runs dbus-launch to
// start one for the display. dbus-launch keeps a bus it started only when it
// can write its file under ~/.dbus/session-bus; here it cannot, so it stops
// the bus again, waits three seconds for it to end and answers with the
// address of the bus it has just stopped. The window waited those three
// seconds for no bus at all. Where no dbus-launch is installed, D-Bus forks
// the process to run it all the same, and the window waits for that.
//
// TSessionBusCutOff tells, before any thread exists, whether it is one of
// these cases, and then names no session bus (DBUS_SESSION_BUS_ADDRESS=disabled:)
// until Qt has made its one attempt at the session bus; Qt keeps the failed
// attempt for the rest of the run, and the variable is removed again, so
// what the program starts later sees the environment it was given. Any
// session bus that could be reached (an address in the environment, the
// user's bus in XDG_RUNTIME_DIR, a bus dbus-launch registered on the display
// for this user, a file dbus-launch may write) leaves everything as it was.
class TSessionBusCutOff
{
public:
    // Call before the program starts any thread: it may set a variable.
    TSessionBusCutOff();
    ~TSessionBusCutOff();
    TSessionBusCutOff(const TSessionBusCutOff &) = delete;
    TSessionBusCutOff &operator=(const TSessionBusCutOff &) = delete;

    // Call once the application object exists: lets Qt make its attempt at
    // the session bus (the accessibility bridge's) and names none again.
    void End();

    // Whether this start names no session bus for Qt's attempt.
    bool Active() const { return FActive; }

private:
    bool FActive = false;
};
