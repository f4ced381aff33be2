#pragma once

// Reading the content files (catalogue, screen layouts) with messages that
// name the file and the place in it, so a fault in the data is found at once.

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace liedolo::json {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value of a document and where it stands ("catalogue.json, sections[0].pages[2]").
class Node {
public:
    Node(QJsonValue value, QString source, QString path);

    [[noreturn]] void fail(const QString &what) const;
    QString where() const;
    const QJsonValue &value() const { return m_value; }
    // Another value reported at this one's place (e.g. after merging).
    Node replaced(QJsonValue value) const { return Node(std::move(value), m_source, m_path); }

    // Object members: a required one, an optional one, all of them in order.
    Node at(const QString &key) const;
    std::optional<Node> find(const QString &key) const;
    std::vector<std::pair<QString, Node>> members() const;
    // Fails naming the first member that is not one of these (a misspelt key).
    void allowOnly(std::initializer_list<const char *> keys) const;

    std::vector<Node> items() const;                // array elements
    std::vector<Node> items(qsizetype count) const; // exactly this many

    QString text() const;
    int integer() const;
    double number() const;
    bool boolean() const;
    bool isNull() const { return m_value.isNull(); }
    bool isString() const { return m_value.isString(); }

private:
    Node child(QJsonValue value, const QString &step) const;
    QString m_source, m_path;
    QJsonValue m_value;
};

// The document's top value; a syntax error fails with its offset.
Node parse(const QByteArray &bytes, const QString &source);
// The bytes of a file compiled into the program (":/content/...").
QByteArray readResource(const QString &path);

} // namespace liedolo::json
