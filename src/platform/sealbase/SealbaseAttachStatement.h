#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

// Recognises the keyed attach forms "ATTACH DATABASE ? AS ? KEY ?" and
// "ATTACH DATABASE ? AS name KEY ?" with their bound values. The key is never part of
// the SQL text SQLite sees: the statement runner attaches with a derived key instead.
struct SealbaseAttachStatement {
    QString path;
    QString schema;
    QVariant password;

    static std::optional<SealbaseAttachStatement> parse(const QString& sql, const QVariantList& params);
};
