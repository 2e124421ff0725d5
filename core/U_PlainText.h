#pragma once

#include <QString>

// A name that came from a file or the network, made fit to be shown on one
// line: the characters that steer the direction of the text (an override
// would turn "ZWG Zimbabwe Gold" around, an isolate carry a picker's text
// where it pleases) and every control character are taken out. Tabs, line
// breaks, the line and paragraph separators and every other space become
// blanks, and runs of blanks one, none at either end. Every name the program shows that did not
// come with the build passes through here where it is read.
QString PlainText(QStringView text);
