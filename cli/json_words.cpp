// The command line's JSON words.
#include "cli/json_words.h"

// The fixed English words that scripts match in the JSON "verdict" field; they are never
// translated.
QString verdict_name(DeviceVerdict verdict)
{
    switch (verdict) {
    case DeviceVerdict::upgrade: return QStringLiteral("upgrade");
    case DeviceVerdict::current: return QStringLiteral("current");
    case DeviceVerdict::refused: return QStringLiteral("refused");
    case DeviceVerdict::unusable: return QStringLiteral("unusable");
    }
    return QString();
}

QString reason_name(VerdictReason reason)
{
    switch (reason) {
    // No reason gives an empty text. text_or_null turns it into JSON null, and judgement_text
    // leaves out the parentheses.
    case VerdictReason::none: return QString();
    case VerdictReason::other_product: return QStringLiteral("other product");
    case VerdictReason::blank_identity: return QStringLiteral("blank identity");
    case VerdictReason::unknown_product: return QStringLiteral("unknown product");
    case VerdictReason::no_permission: return QStringLiteral("no permission");
    case VerdictReason::busy: return QStringLiteral("busy");
    case VerdictReason::unreadable: return QStringLiteral("unreadable");
    }
    return QString();
}

// Words of the JSON "result" field; two-word results are joined with hyphens.
QString result_name(UpgradeResult result)
{
    switch (result) {
    case UpgradeResult::upgraded: return QStringLiteral("upgraded");
    case UpgradeResult::current: return QStringLiteral("current");
    case UpgradeResult::refused: return QStringLiteral("refused");
    case UpgradeResult::unusable: return QStringLiteral("unusable");
    case UpgradeResult::gone: return QStringLiteral("gone");
    case UpgradeResult::write_failed: return QStringLiteral("write-failed");
    case UpgradeResult::differs: return QStringLiteral("differs");
    case UpgradeResult::not_back: return QStringLiteral("not-back");
    }
    // Reached only for a value outside the enum.
    return QString();
}

// For example, refused with other_product gives "refused (other product)", and an upgrade that
// installs an older revision gives "upgrade, installs an older revision".
QString judgement_text(Judgement const& judgement)
{
    const QString reason = reason_name(judgement.reason);
    QString text = reason.isEmpty() ? verdict_name(judgement.verdict)
                                     : verdict_name(judgement.verdict) + QStringLiteral(" (%1)").arg(reason);
    if (judgement.installs_older)
        text += QStringLiteral(", installs an older revision");
    return text;
}
