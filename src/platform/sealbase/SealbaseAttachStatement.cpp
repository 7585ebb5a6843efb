/*
 * Checks a whole SQL text against one case-insensitive pattern and sorts its bound values into
 * path, schema and key, or returns nothing.
 */
#include "platform/sealbase/SealbaseAttachStatement.h"

#include <QRegularExpression>

std::optional<SealbaseAttachStatement> SealbaseAttachStatement::parse(const QString& sql, const QVariantList& params) {
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*ATTACH\s+(?:DATABASE\s+)?\?\s+AS\s+(\?|[A-Za-z_][A-Za-z0-9_]*)\s+KEY\s+\?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(sql);
    if (!match.hasMatch())
        return std::nullopt;
    const bool boundName = match.captured(1) == QLatin1String("?");
    // A bound schema name needs three values (path, schema, key), a name written in the SQL only
    // two.
    if (params.size() != (boundName ? 3 : 2))
        return std::nullopt;
    SealbaseAttachStatement statement;
    statement.path = params.at(0).toString();
    statement.schema = boundName ? params.at(1).toString() : match.captured(1);
    // The key comes last in both forms, at index 2 or 1.
    statement.password = params.last();
    return statement;
}
