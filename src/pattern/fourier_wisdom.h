#pragma once
// FFTW's measured plans kept in a file of the configuration folder ("wisdom"), so that
// the transforms are measured once per machine and not at every start: with the file
// read before the plans are made, planning takes milliseconds, and the plans are the
// same fast ones. A missing, unreadable or foreign file only means measuring again.
#include <QString>

namespace tavrin {

class FourierWisdom {
public:
    // Reads the file when it exists.
    explicit FourierWisdom(QString path);

    bool loaded() const { return loaded_; }
    // Writes what FFTW knows now (after the plans are made) to the file, under a
    // temporary name first so that an instance starting meanwhile never reads half of
    // it. False when it cannot be written.
    bool save() const;

    static QString file_name() { return QStringLiteral("fftw_wisdom.txt"); }

private:
    QString path_;
    bool loaded_ = false;
};

}  // namespace tavrin
