// How a failure's kind reads when QCOMPARE reports two kinds that differ.
#pragma once

#include "dfu/failure.h"

#include <QtTest>

Q_DECLARE_METATYPE(DFU::FailureKind)

namespace DFU {

// Found by QTest through the kind's namespace.
inline char* toString(FailureKind kind)
{
    switch (kind) {
    case FailureKind::none: return qstrdup("none");
    case FailureKind::not_started: return qstrdup("not_started");
    case FailureKind::exit_status: return qstrdup("exit_status");
    case FailureKind::crashed: return qstrdup("crashed");
    case FailureKind::ended_by_tool: return qstrdup("ended_by_tool");
    case FailureKind::output_overflow: return qstrdup("output_overflow");
    case FailureKind::missing_data: return qstrdup("missing_data");
    }
    return qstrdup(qPrintable(QStringLiteral("FailureKind(%1)").arg(int(kind))));
}

} // namespace DFU
