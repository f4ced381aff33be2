#include "JsonReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace liedolo::json {

Node::Node(QJsonValue value, QString source, QString path)
    : m_source(std::move(source)), m_path(std::move(path)), m_value(std::move(value))
{}

QString Node::where() const { return m_path.isEmpty() ? m_source : m_source + QStringLiteral(", ") + m_path; }

void Node::fail(const QString &what) const { throw Error((where() + QStringLiteral(": ") + what).toStdString()); }

Node Node::child(QJsonValue value, const QString &step) const
{
    const bool index = step.startsWith(QLatin1Char('['));
    return Node(std::move(value), m_source, m_path.isEmpty() || index ? m_path + step : m_path + '.' + step);
}

Node Node::at(const QString &key) const
{
    if (auto found = find(key))
        return *found;
    fail(QStringLiteral("\"%1\" is missing").arg(key));
}

std::optional<Node> Node::find(const QString &key) const
{
    if (!m_value.isObject())
        fail(QStringLiteral("expected an object"));
    const QJsonObject object = m_value.toObject();
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return std::nullopt;
    return child(*it, key);
}

std::vector<std::pair<QString, Node>> Node::members() const
{
    if (!m_value.isObject())
        fail(QStringLiteral("expected an object"));
    std::vector<std::pair<QString, Node>> out;
    const QJsonObject object = m_value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        out.emplace_back(it.key(), child(it.value(), it.key()));
    return out;
}

void Node::allowOnly(std::initializer_list<const char *> keys) const
{
    for (const auto &[key, value] : members()) {
        bool known = false;
        for (const char *allowed : keys)
            known = known || key == QLatin1String(allowed);
        if (!known) {
            QStringList names;
            for (const char *allowed : keys)
                names << QString::fromLatin1(allowed);
            fail(QStringLiteral("unknown key \"%1\" (known: %2)").arg(key, names.join(QStringLiteral(", "))));
        }
    }
}

std::vector<Node> Node::items() const
{
    if (!m_value.isArray())
        fail(QStringLiteral("expected a list"));
    std::vector<Node> out;
    const QJsonArray array = m_value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i)
        out.push_back(child(array.at(i), QStringLiteral("[%1]").arg(i)));
    return out;
}

std::vector<Node> Node::items(qsizetype count) const
{
    std::vector<Node> out = items();
    if (qsizetype(out.size()) != count)
        fail(QStringLiteral("expected a list of %1, found %2").arg(count).arg(out.size()));
    return out;
}

QString Node::text() const
{
    if (!m_value.isString())
        fail(QStringLiteral("expected a text in double quotes"));
    return m_value.toString();
}

double Node::number() const
{
    if (!m_value.isDouble())
        fail(QStringLiteral("expected a number"));
    return m_value.toDouble();
}

int Node::integer() const
{
    const double value = number();
    if (value != std::floor(value) || std::abs(value) > 1e9)
        fail(QStringLiteral("expected a whole number, found %1").arg(value));
    return int(value);
}

bool Node::boolean() const
{
    if (!m_value.isBool())
        fail(QStringLiteral("expected true or false"));
    return m_value.toBool();
}

Node parse(const QByteArray &bytes, const QString &source)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        const qsizetype line = bytes.left(error.offset).count('\n') + 1;
        throw Error(QStringLiteral("%1, line %2: not valid JSON: %3")
                        .arg(source)
                        .arg(line)
                        .arg(error.errorString())
                        .toStdString());
    }
    if (!document.isObject())
        throw Error(QStringLiteral("%1: expected an object at the top").arg(source).toStdString());
    return Node(document.object(), source, QString());
}

QByteArray readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("%1 is not compiled into the program: %2").arg(path, file.errorString()).toStdString());
    return file.readAll();
}

} // namespace liedolo::json
