#include "pattern/fourier_wisdom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <fftw3.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace tavrin {

namespace {

// FFTW's wisdom as text: one plan a line, besides the header and closing lines.
QByteArray current_wisdom() {
    char* text = fftw_export_wisdom_to_string();
    if (!text) return {};
    QByteArray out(text);
    std::free(text);  // fftw_export_wisdom_to_string allocates with malloc
    return out;
}

QSet<QByteArray> wisdom_lines(const QByteArray& wisdom) {
    QSet<QByteArray> out;
    for (const QByteArray& line : wisdom.split('\n')) out.insert(line.trimmed());
    return out;
}

}  // namespace

FourierWisdom::FourierWisdom(QString path) : path_(std::move(path)) {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return;
    read_ = file.readAll();
    loaded_ = !read_.isEmpty() && fftw_import_wisdom_from_string(read_.constData()) != 0;
    if (!loaded_) read_.clear();
}

bool FourierWisdom::has_new_plans() const {
    // FFTW writes its plans in the order of its own table, so lines are compared, not text.
    const QSet<QByteArray> kept = wisdom_lines(read_);
    for (const QByteArray& line : wisdom_lines(current_wisdom()))
        if (!line.isEmpty() && !kept.contains(line)) return true;
    return false;
}

bool FourierWisdom::save() const {
    if (path_.isEmpty() || !QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
    const QString temporary = path_ + QStringLiteral(".%1.tmp").arg(qint64(::getpid()));
    const QByteArray name = QFile::encodeName(temporary);
    if (fftw_export_wisdom_to_filename(name.constData()) == 0) {
        QFile::remove(temporary);
        return false;
    }
    if (std::rename(name.constData(), QFile::encodeName(path_).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

}  // namespace tavrin
