#include "app/U_SessionBus.h"

#include <QAccessible>
#include <QByteArray>
#include <QFile>
#include <QLibrary>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cstdlib>
#include <optional>

#ifdef Q_OS_LINUX
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>
#endif

namespace {

constexpr char AddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";

#ifdef Q_OS_LINUX

// What stat says of a path: nothing there, a folder, something else.
enum class TPathKind { Missing, Folder, Other };

TPathKind KindOf(const QByteArray &path)
{
    struct stat status
    {
    };
    if (::stat(path.constData(), &status) != 0)
        return TPathKind::Missing;
    return S_ISDIR(status.st_mode) ? TPathKind::Folder : TPathKind::Other;
}

// D-Bus takes the user's bus in the runtime folder, a socket of the user's
// own, before it thinks of starting one.
bool UserBusInRuntimeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat status
    {
    };
    return !runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &status) == 0
           && S_ISSOCK(status.st_mode) && status.st_uid == ::getuid();
}

// The machine's D-Bus identity, as D-Bus reads it.
QByteArray MachineId()
{
    for (const char *path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray id = file.readLine(64).trimmed();
            if (id.size() == 32)
                return id;
        }
    }
    return {};
}

// The display as dbus-launch names its file after it: the screen part cut
// off, "localhost" and a leading colon dropped, other colons made "_".
QByteArray DisplayPart(QByteArray display)
{
    const qsizetype colon = display.lastIndexOf(':');
    if (colon >= 0) {
        const qsizetype dot = display.indexOf('.', colon);
        if (dot >= 0)
            display.truncate(dot);
    }
    for (const char *prefix : {"localhost.localdomain:", "localhost:", ":"}) {
        if (display.startsWith(prefix))
            display.remove(0, qsizetype(qstrlen(prefix)));
    }
    return display.replace(':', '_');
}

// Whether dbus-launch may write the file it keeps a bus by: it makes
// ~/.dbus and ~/.dbus/session-bus when they are missing, then writes
// ~/.dbus/session-bus/MACHINE-DISPLAY; failing that, it stops the bus.
bool SessionFileMayBeWritten(const QByteArray &home, const QByteArray &machine,
                             const QByteArray &display)
{
    if (home.isNull())
        return false;
    const QByteArray folder = home + "/.dbus/session-bus";
    const QByteArray file = folder + '/' + machine + '-' + DisplayPart(display);
    if (KindOf(file) != TPathKind::Missing)
        return ::access(file.constData(), W_OK) == 0;
    for (const QByteArray &made : {folder, home + "/.dbus", home}) {
        switch (KindOf(made)) {
        case TPathKind::Folder: return ::access(made.constData(), W_OK | X_OK) == 0;
        case TPathKind::Other: return false;
        case TPathKind::Missing: break; // made by dbus-launch when the one above may be written to
        }
    }
    return false;
}

// Whether a bus that dbus-launch started for this user is registered on the
// display (it owns the selection named after the user and the machine), which
// dbus-launch would return at once. Empty when the display cannot be asked.
// libxcb is the library Qt's own X11 platform uses; it is loaded here only
// in the rare start that asks, its functions taken with the types of its
// own header.
std::optional<bool> BusRegisteredOnDisplay(const QByteArray &selection)
{
    QLibrary xcb(QStringLiteral("xcb"), 1);
    const auto connectTo = reinterpret_cast<decltype(&xcb_connect)>(xcb.resolve("xcb_connect"));
    const auto hasError = reinterpret_cast<decltype(&xcb_connection_has_error)>(
        xcb.resolve("xcb_connection_has_error"));
    const auto disconnect =
        reinterpret_cast<decltype(&xcb_disconnect)>(xcb.resolve("xcb_disconnect"));
    const auto internAtom =
        reinterpret_cast<decltype(&xcb_intern_atom)>(xcb.resolve("xcb_intern_atom"));
    const auto atomReply =
        reinterpret_cast<decltype(&xcb_intern_atom_reply)>(xcb.resolve("xcb_intern_atom_reply"));
    const auto askOwner = reinterpret_cast<decltype(&xcb_get_selection_owner)>(
        xcb.resolve("xcb_get_selection_owner"));
    const auto ownerReply = reinterpret_cast<decltype(&xcb_get_selection_owner_reply)>(
        xcb.resolve("xcb_get_selection_owner_reply"));
    if (!connectTo || !hasError || !disconnect || !internAtom || !atomReply || !askOwner
        || !ownerReply)
        return std::nullopt;

    xcb_connection_t *connection = connectTo(nullptr, nullptr);
    const auto close = qScopeGuard([&] { disconnect(connection); });
    if (!connection || hasError(connection))
        return std::nullopt;
    // Only an atom that exists: a name no client has used is no bus.
    xcb_intern_atom_reply_t *atom = atomReply(
        connection, internAtom(connection, 1, quint16(selection.size()), selection.constData()),
        nullptr);
    if (!atom)
        return std::nullopt;
    const xcb_atom_t name = atom->atom;
    std::free(atom);
    if (name == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        ownerReply(connection, askOwner(connection, name), nullptr);
    if (!owner)
        return std::nullopt;
    const bool registered = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return registered;
}

// Whether dbus-launch is there for D-Bus to run: its own folder's, or one
// on the path.
bool DbusLaunchInstalled()
{
    return ::access("/usr/bin/dbus-launch", X_OK) == 0
           || !QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty();
}

// Whether D-Bus, asked for the session bus, would start one through
// dbus-launch that dbus-launch then stops again, three seconds later, or
// would fork the process to run a dbus-launch that is not there.
bool AutolaunchOnlyStopsAgain()
{
    // An address named, even an empty one, is what D-Bus uses.
    if (qEnvironmentVariableIsSet(AddressVariable) || UserBusInRuntimeFolder())
        return false;
    // Without a display or the machine's identity D-Bus gives up at once;
    // without the user's name, dbus-launch does.
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return false;
    const QByteArray machine = MachineId();
    if (machine.isEmpty())
        return false;
    if (!DbusLaunchInstalled())
        return true;
    const passwd *user = ::getpwuid(::getuid());
    if (!user || !user->pw_name)
        return false;
    const char *home = std::getenv("HOME");
    if (!home)
        home = user->pw_dir;
    if (SessionFileMayBeWritten(home ? QByteArray(home) : QByteArray(), machine, display))
        return false;
    const std::optional<bool> registered = BusRegisteredOnDisplay(
        QByteArray("_DBUS_SESSION_BUS_SELECTION_") + user->pw_name + '_' + machine);
    return registered.has_value() && !*registered;
}

#else

bool AutolaunchOnlyStopsAgain()
{
    return false;
}

#endif

} // namespace

TSessionBusCutOff::TSessionBusCutOff()
{
    // An address of a kind D-Bus does not know: the attempt fails at once.
    if (AutolaunchOnlyStopsAgain())
        FActive = qputenv(AddressVariable, QByteArrayLiteral("disabled:"));
}

TSessionBusCutOff::~TSessionBusCutOff()
{
    if (FActive)
        qunsetenv(AddressVariable);
}

void TSessionBusCutOff::End()
{
    if (!FActive)
        return;
    // The platform makes its accessibility bridge, which asks for the
    // session bus, on the first question whether accessibility is active.
    QAccessible::isActive();
    qunsetenv(AddressVariable);
    FActive = false;
}
