/*
 * Prints Qt strings, bytes and JSON values into assertion messages, text and bytes between quotes
 * and JSON in compact form.
 */
#pragma once
// Readable GoogleTest failure messages for Qt values (found by argument-dependent lookup).

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* out) { *out << '"' << value.toStdString() << '"'; }
inline void PrintTo(const QByteArray& value, std::ostream* out) { *out << '"' << value.toStdString() << '"'; }
// The value sits under a key because QJsonDocument holds objects and arrays, so 5 prints as
// {"value":5}.
inline void PrintTo(const QJsonValue& value, std::ostream* out) {
  *out << QJsonDocument(QJsonObject{{QStringLiteral("value"), value}}).toJson(QJsonDocument::Compact).toStdString();
}
inline void PrintTo(const QJsonObject& value, std::ostream* out) {
  *out << QJsonDocument(value).toJson(QJsonDocument::Compact).toStdString();
}
