// korvix.ini: the settings file, read whole into the settings.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include "main/settings/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::Settings settings;
    (void)tavrin::read_settings_text(settings, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                                     QStringLiteral("korvix.ini"));
    return 0;
}
