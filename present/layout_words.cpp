// The words of the window's layout file, listed here so that the translation tools find them.
//
// The layout file is data: each run of text between its markup is translated as it is
// shown, in the context "Layout". A test checks that every such run of the shipped file
// is listed here and translated.
#include <QtGlobal>

namespace {

[[maybe_unused]] char const* const layout_words[] = {
    QT_TRANSLATE_NOOP("Layout", "Firmware upgrade"),
    QT_TRANSLATE_NOOP("Layout", "Firmware version:"),
    QT_TRANSLATE_NOOP("Layout", "Follow the steps below\nto upgrade your product."),
    QT_TRANSLATE_NOOP("Layout", "1. Disconnect power cable"),
    QT_TRANSLATE_NOOP("Layout", "2. Press \"Settings\" while\n    connecting power cable"),
    QT_TRANSLATE_NOOP("Layout", "3. Connect USB cable"),
    QT_TRANSLATE_NOOP("Layout", "4. Click here to start upgrade"),
    QT_TRANSLATE_NOOP("Layout", "The USB cable must have a 'Micro B' plug and a 'Type A' plug."),
    QT_TRANSLATE_NOOP("Layout", "Simulator mode"),
    QT_TRANSLATE_NOOP("Layout", "Debug mode"),
};

} // namespace
