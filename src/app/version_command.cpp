/*
 * Prints the program name, the running bundle's version and its build as one UTF-8 line on
 * standard output, and returns 0.
 */
#include "app/version_command.h"

#include <cstdio>

#include "core/update/bundle_info.h"

int runVersionCommand(const QStringList& /*args*/) {
    const BundleInfo bundle = BundleInfo::running();
    const QByteArray line = QStringLiteral("zivozorid %1 (build %2)\n")
                                .arg(bundle.version())
                                .arg(bundle.build())
                                .toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    return 0;
}
