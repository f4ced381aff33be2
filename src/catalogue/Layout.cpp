#include "Layout.h"

#include "JsonReader.h"

#include <QJsonObject>
#include <QPoint>

#include <set>
#include <stdexcept>

namespace liedolo {

namespace {

using json::Node;

const QString commonKind = QStringLiteral("common");

// The raw kinds of the document, by name.
using RawKinds = std::map<QString, Node>;

// Names a kind may define for its elements to use: its own first, then common's.
class Scope {
public:
    Scope(const RawKinds &raw, const QString &kind) : m_raw(raw), m_kind(kind) {}

    std::optional<Node> kindMember(const QString &key) const
    {
        if (auto own = m_raw.at(m_kind).find(key))
            return own;
        if (m_kind != commonKind)
            return m_raw.at(commonKind).find(key);
        return std::nullopt;
    }

    std::map<QString, int> numbers() const
    {
        std::map<QString, int> out;
        for (const QString &kind : {commonKind, m_kind})
            if (auto numbers = m_raw.at(kind).find(QStringLiteral("numbers")))
                for (const auto &[name, value] : numbers->members())
                    out[name] = value.integer();
        return out;
    }

    std::map<QString, QString> texts() const
    {
        std::map<QString, QString> out;
        for (const QString &kind : {commonKind, m_kind})
            if (auto texts = m_raw.at(kind).find(QStringLiteral("texts")))
                for (const auto &[name, value] : texts->members())
                    out[name] = value.text();
        return out;
    }

    // A number written as a number or as the name of one.
    int number(const Node &node) const
    {
        if (!node.isString())
            return node.integer();
        const QString name = node.text();
        const auto all = numbers();
        const auto it = all.find(name);
        if (it == all.end())
            node.fail(QStringLiteral("no number \"%1\" in \"%2\" or \"common\"").arg(name, m_kind));
        return it->second;
    }

    std::optional<Node> named(const char *table, const Node &reference) const
    {
        const QString name = reference.text();
        for (const QString &kind : {m_kind, commonKind})
            if (auto entries = m_raw.at(kind).find(QString::fromLatin1(table)))
                if (auto found = entries->find(name))
                    return found;
        return std::nullopt;
    }

    TwipRect rect(const Node &node) const
    {
        if (node.isString()) {
            auto named = this->named("rects", node);
            if (!named)
                node.fail(QStringLiteral("no rectangle \"%1\" in \"%2\" or \"common\"").arg(node.text(), m_kind));
            return rect(*named);
        }
        const auto v = node.items(4);
        return {number(v[0]), number(v[1]), number(v[2]), number(v[3])};
    }

    // A colour in the "&H00BBGGRR&" form, or the name of one.
    QString colour(const Node &node) const
    {
        const QString text = node.text();
        if (text.isEmpty() || text.startsWith(QLatin1String("&H")))
            return text;
        auto named = this->named("colours", node);
        if (!named)
            node.fail(QStringLiteral("no colour \"%1\" in \"%2\" or \"common\"").arg(text, m_kind));
        return named->text();
    }

    const RawKinds &raw() const { return m_raw; }
    const QString &kind() const { return m_kind; }

private:
    const RawKinds &m_raw;
    QString m_kind;
};

// The element 'like' names: "name" in common or "kind.name".
Node likedElement(const Scope &scope, const Node &like)
{
    const QString reference = like.text();
    const qsizetype dot = reference.indexOf(QLatin1Char('.'));
    const QString kind = dot < 0 ? commonKind : reference.left(dot);
    const QString name = dot < 0 ? reference : reference.mid(dot + 1);
    const auto kindIt = scope.raw().find(kind);
    if (kindIt == scope.raw().end())
        like.fail(QStringLiteral("no screen kind \"%1\"").arg(kind));
    for (const Node &element : kindIt->second.at(QStringLiteral("elements")).items())
        if (auto elementName = element.find(QStringLiteral("name")); elementName && elementName->text() == name)
            return element;
    like.fail(QStringLiteral("no element \"%1\" in \"%2\"").arg(name, kind));
}

// The element's members after following its 'like' chain: its own win.
QJsonObject flattened(const Scope &scope, const Node &element, int depth = 0)
{
    element.allowOnly({"name", "like", "caption", "colour", "background", "rect", "points", "bold", "comment"});
    QJsonObject out;
    if (auto like = element.find(QStringLiteral("like"))) {
        if (depth > 8)
            element.fail(QStringLiteral("\"like\" goes round in a circle"));
        out = flattened(scope, likedElement(scope, *like), depth + 1);
    }
    const QJsonObject own = element.value().toObject();
    for (auto it = own.constBegin(); it != own.constEnd(); ++it)
        if (it.key() != QLatin1String("like"))
            out[it.key()] = it.value();
    return out;
}

ElementLayout readElement(const Scope &scope, const Node &raw, QPoint origin)
{
    const Node element = raw.replaced(flattened(scope, raw));
    ElementLayout out;
    out.name = element.at(QStringLiteral("name")).text();
    if (out.name.isEmpty())
        element.fail(QStringLiteral("an element needs a name"));
    if (auto caption = element.find(QStringLiteral("caption")))
        out.caption = caption->text();
    if (auto colour = element.find(QStringLiteral("colour")))
        out.colour = scope.colour(*colour);
    if (auto background = element.find(QStringLiteral("background")))
        out.background = scope.colour(*background);
    out.rect = scope.rect(element.at(QStringLiteral("rect")));
    out.rect.left += origin.x();
    out.rect.top += origin.y();
    if (auto points = element.find(QStringLiteral("points")))
        out.points = points->number();
    if (auto bold = element.find(QStringLiteral("bold")))
        out.bold = bold->boolean();
    return out;
}

ScreenLayout readKind(const RawKinds &raw, const QString &kind)
{
    const Node &node = raw.at(kind);
    node.allowOnly(
        {"comment", "caption", "colours", "background", "design", "numbers", "texts", "rects", "origin", "elements"});
    const Scope scope(raw, kind);
    ScreenLayout out;
    out.kind = kind;
    if (auto caption = scope.kindMember(QStringLiteral("caption")))
        out.caption = caption->text();
    if (auto background = scope.kindMember(QStringLiteral("background")))
        out.background = scope.colour(*background);
    if (auto design = scope.kindMember(QStringLiteral("design"))) {
        const auto v = design->items(2);
        out.design = QSize(scope.number(v[0]), scope.number(v[1]));
    }
    out.numbers = scope.numbers();
    out.texts = scope.texts();
    QPoint origin;
    if (auto at = node.find(QStringLiteral("origin"))) {
        const auto v = at->items(2);
        origin = QPoint(scope.number(v[0]), scope.number(v[1]));
    }
    if (auto elements = node.find(QStringLiteral("elements")))
        for (const Node &element : elements->items())
            out.elements.push_back(readElement(scope, element, origin));
    return out;
}

const std::map<QString, ScreenLayout> &allLayouts()
{
    static const std::map<QString, ScreenLayout> layouts = parseScreenLayouts(
        json::readResource(QStringLiteral(":/content/layout.json")), QStringLiteral("content/layout.json"));
    return layouts;
}

} // namespace

const ElementLayout &ScreenLayout::element(const QString &name) const
{
    for (const ElementLayout &e : elements)
        if (e.name == name)
            return e;
    throw std::out_of_range(QStringLiteral("screen layout \"%1\" has no element \"%2\"").arg(kind, name).toStdString());
}

int ScreenLayout::number(const QString &name) const
{
    const auto it = numbers.find(name);
    if (it == numbers.end())
        throw std::out_of_range(
            QStringLiteral("screen layout \"%1\" has no number \"%2\"").arg(kind, name).toStdString());
    return it->second;
}

const QString &ScreenLayout::text(const QString &name) const
{
    const auto it = texts.find(name);
    if (it == texts.end())
        throw std::out_of_range(
            QStringLiteral("screen layout \"%1\" has no text \"%2\"").arg(kind, name).toStdString());
    return it->second;
}

std::map<QString, ScreenLayout> parseScreenLayouts(const QByteArray &bytes, const QString &source)
{
    const Node top = json::parse(bytes, source);
    RawKinds raw;
    for (const auto &[kind, node] : top.members())
        if (kind != QLatin1String("comment"))
            raw.emplace(kind, node);
    if (!raw.count(commonKind))
        top.fail(QStringLiteral("the kind \"common\" is missing"));
    std::map<QString, ScreenLayout> out;
    for (const auto &[kind, node] : raw)
        out.emplace(kind, readKind(raw, kind));
    return out;
}

const ScreenLayout &screenLayout(const QString &kind)
{
    const auto &layouts = allLayouts();
    const auto it = layouts.find(kind);
    if (it == layouts.end())
        throw std::out_of_range(QStringLiteral("no screen layout \"%1\"").arg(kind).toStdString());
    return it->second;
}

std::vector<QString> screenLayoutKinds()
{
    std::vector<QString> kinds;
    for (const auto &[kind, layout] : allLayouts())
        kinds.push_back(kind);
    return kinds;
}

} // namespace liedolo
