#include "pattern/fourier_wisdom.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fftw3.h>
#include <cstdio>
#include <unistd.h>

namespace tavrin {

FourierWisdom::FourierWisdom(QString path) : path_(std::move(path)) {
    if (QFileInfo(path_).isFile())
        loaded_ = fftw_import_wisdom_from_filename(QFile::encodeName(path_).constData()) != 0;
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
