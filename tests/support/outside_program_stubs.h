#pragma once
// Stand-ins for the outside programs tavrin starts, for tests whose comparisons are
// recorded rather than run: the Start press only checks that the programs are there.
#include <QFile>
#include <QString>

namespace tavrin::testing {

inline void install_outside_program_stubs(const QString& folder) {
    for (const char* name : {"MakeKeys", "pairscanx"}) {
        QFile f(folder + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
}

}  // namespace tavrin::testing
