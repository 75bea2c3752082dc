#pragma once
// FFTW's measured plans kept in a file of the configuration folder ("wisdom"), so that
// the transforms are measured once per machine and not at every start: with the file
// read before the plans are made, planning takes milliseconds, and the plans are the
// same fast ones. A missing, unreadable or foreign file only means measuring again.
#include <QByteArray>
#include <QString>

namespace tavrin {

class FourierWisdom {
public:
    // Reads the file when it exists.
    explicit FourierWisdom(QString path);

    bool loaded() const { return loaded_; }
    // Whether FFTW now knows plans that the file did not hold, that is, it measured
    // since the file was read (a missing file, one kept by another version, or plans
    // the file lacks).
    bool has_new_plans() const;
    // Writes what FFTW knows now (after the plans are made) to the file, under a
    // temporary name first so that an instance starting meanwhile never reads half of
    // it. False when it cannot be written.
    bool save() const;
    // Saves when there are new plans, so that the next start finds every plan. False
    // when they could not be written.
    bool keep_new_plans() const { return !has_new_plans() || save(); }

    static QString file_name() { return QStringLiteral("fftw_wisdom.txt"); }

private:
    QString path_;
    QByteArray read_;  // the file's wisdom as read
    bool loaded_ = false;
};

}  // namespace tavrin
