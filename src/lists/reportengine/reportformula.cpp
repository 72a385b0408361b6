/*
 * Turns formula text into an expression tree, evaluates the tree per record, and translates
 * suitable conditions into SQL. The Lexer cuts the text into tokens that keep their start offsets.
 * The Parser descends by precedence (or, and, not, comparison and in, + - &, * /, unary minus,
 * primary), and both finish and Nesting cap the depth. The Evaluator uses three-valued logic in
 * which a null Value means unknown. SqlCompiler returns no text for any part it cannot express.
 * {@Name} references are looked up through a FormulaLookup when collecting fields, evaluating and
 * compiling, with a depth cap against circular references.
 */
#include "reportformula.h"

#include "common/regionalsettings.h"
#include "db/sqlformat.h"

#include <algorithm>

namespace vk::report {

namespace {

// --- reading the text

struct Token
{
    enum class Type {
        End, Number, String, Date, Field, Formula, Name,
        LParen, RParen, LBracket, RBracket, Comma,
        Eq, Ne, Lt, Le, Gt, Ge, Plus, Minus, Star, Slash, Amp,
    };
    Type type = Type::End;
    // Zero-based offset of the token's first character. FormulaError shows it plus one.
    int position = 0;
    QString text;
    // number is set for Number tokens, date for Date tokens, field for Field tokens, and text for
    // String, Formula and Name tokens.
    double number = 0.0;
    QDate date;
    FieldRef field;
};

// Only ASCII letters and '_', so keywords and table and field names are ASCII. Formula names use
// isFormulaNameChar instead.
bool isNameStart(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || c == QLatin1Char('_');
}

bool isNamePart(QChar c)
{
    return isNameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Names of formulas may be written with letters of any script, digits,
// blanks, "_" and "-".
bool isFormulaNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('_') || c == QLatin1Char('-');
}

class Lexer
{
public:
    explicit Lexer(const QString &text)
        : m_text(text)
    {
    }

    // At the end of the text this returns an End token positioned at the text's length, and it
    // keeps doing so on further calls.
    Token next()
    {
        skipBlanksAndComments();
        Token t;
        t.position = int(m_pos);
        if (m_pos >= m_text.size())
            return t;
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            return stringLiteral(t, c);
        // ".5" starts a number; a '.' not followed by a digit goes to punctuation and throws.
        if (isDigit(c) || (c == QLatin1Char('.') && isDigit(peek(1))))
            return numberLiteral(t);
        if (c == QLatin1Char('#'))
            return dateLiteral(t);
        if (c == QLatin1Char('{'))
            return reference(t);
        // Keywords come out as plain Name tokens; the parser tells them apart case-insensitively.
        if (isNameStart(c)) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && isNamePart(m_text.at(m_pos)))
                ++m_pos;
            t.type = Token::Type::Name;
            t.text = m_text.mid(start, m_pos - start);
            return t;
        }
        return punctuation(t, c);
    }

private:
    // Past the end this gives a null QChar, which matches none of the characters the lexer tests
    // for.
    QChar peek(int ahead) const
    {
        const qsizetype at = m_pos + ahead;
        return at < m_text.size() ? m_text.at(at) : QChar();
    }

    // "//" skips to the end of the line, and the newline is then skipped as a blank. A single '/'
    // stays as division.
    void skipBlanksAndComments()
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c.isSpace()) {
                ++m_pos;
            } else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('/')) {
                while (m_pos < m_text.size() && m_text.at(m_pos) != QLatin1Char('\n'))
                    ++m_pos;
            } else {
                return;
            }
        }
    }

    // Either quote character opens a text, and only the same one closes it. Doubled, it stands for
    // one quote: "a""b" gives a"b, and the other quote kind is kept as it is. An unclosed text is
    // reported at its opening quote.
    Token stringLiteral(Token &t, QChar quote)
    {
        ++m_pos;
        QString value;
        while (true) {
            if (m_pos >= m_text.size())
                throw FormulaError(QStringLiteral("Ein Text ist nicht mit %1 abgeschlossen.").arg(quote), t.position);
            const QChar c = m_text.at(m_pos++);
            if (c == quote) {
                if (m_pos < m_text.size() && m_text.at(m_pos) == quote) {
                    value += quote;
                    ++m_pos;
                    continue;
                }
                break;
            }
            value += c;
        }
        t.type = Token::Type::String;
        t.text = value;
        return t;
    }

    // Only digits with an optional dot and fraction; no sign or exponent. A name right after the
    // digits is rejected, so "3and" is not read as 3 followed by and.
    Token numberLiteral(Token &t)
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isDigit(m_text.at(m_pos)))
            ++m_pos;
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('.')) {
            ++m_pos;
            while (m_pos < m_text.size() && isDigit(m_text.at(m_pos)))
                ++m_pos;
        }
        if (m_pos < m_text.size() && isNameStart(m_text.at(m_pos)))
            throw FormulaError(QStringLiteral("Ungültige Zahl."), t.position);
        bool ok = false;
        t.number = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            throw FormulaError(QStringLiteral("Ungültige Zahl."), t.position);
        t.type = Token::Type::Number;
        return t;
    }

    // #2024-03-31# or #31.03.2024#
    Token dateLiteral(Token &t)
    {
        // The closing '#' must come at most 12 characters after the opening one. "#2024-03-31#"
        // needs 11, which leaves room for one blank around the body, as trimmed below. The ISO
        // form is tried first, then the day.month.year form.
        const qsizetype close = m_text.indexOf(QLatin1Char('#'), m_pos + 1);
        if (close < 0 || close - m_pos > 12)
            throw FormulaError(QStringLiteral("Ein Datum ist nicht mit # abgeschlossen."), t.position);
        const QString body = m_text.mid(m_pos + 1, close - m_pos - 1).trimmed();
        m_pos = close + 1;
        QDate date = QDate::fromString(body, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid())
            date = QDate::fromString(body, QStringLiteral("dd.MM.yyyy"));
        if (!date.isValid())
            throw FormulaError(QStringLiteral("Ungültiges Datum \"%1\".").arg(body), t.position);
        t.type = Token::Type::Date;
        t.date = date;
        return t;
    }

    // {TABLE.FIELD} or {@Formula}
    Token reference(Token &t)
    {
        // After '{', an '@' starts a formula name. It may hold blanks and is trimmed, so "{@ Total
        // }" names Total. Table and field names follow the ASCII name rule, with no blanks around
        // the dot or before '}'.
        ++m_pos;
        if (peek(0) == QLatin1Char('@')) {
            ++m_pos;
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && isFormulaNameChar(m_text.at(m_pos)))
                ++m_pos;
            const QString name = m_text.mid(start, m_pos - start).trimmed();
            if (name.isEmpty() || peek(0) != QLatin1Char('}'))
                throw FormulaError(QStringLiteral("Ungültiger Formelbezug; erwartet wird {@Name}."), t.position);
            ++m_pos;
            t.type = Token::Type::Formula;
            t.text = name;
            return t;
        }
        const QString table = name();
        if (table.isEmpty() || peek(0) != QLatin1Char('.'))
            throw FormulaError(QStringLiteral("Ungültiger Feldbezug; erwartet wird {TABELLE.FELD}."), t.position);
        ++m_pos;
        const QString field = name();
        if (field.isEmpty() || peek(0) != QLatin1Char('}'))
            throw FormulaError(QStringLiteral("Ungültiger Feldbezug; erwartet wird {TABELLE.FELD}."), t.position);
        ++m_pos;
        t.type = Token::Type::Field;
        t.field = {table, field};
        return t;
    }

    // Returns an empty string without moving when the next character cannot start a name.
    QString name()
    {
        const qsizetype start = m_pos;
        if (m_pos < m_text.size() && isNameStart(m_text.at(m_pos))) {
            while (m_pos < m_text.size() && isNamePart(m_text.at(m_pos)))
                ++m_pos;
        }
        return m_text.mid(start, m_pos - start);
    }

    // "<>", "<=" and ">=" are read as one token. '!' or any other character not listed throws,
    // positioned at that character.
    Token punctuation(Token &t, QChar c)
    {
        ++m_pos;
        using T = Token::Type;
        switch (c.unicode()) {
        case '(':
            t.type = T::LParen;
            break;
        case ')':
            t.type = T::RParen;
            break;
        case '[':
            t.type = T::LBracket;
            break;
        case ']':
            t.type = T::RBracket;
            break;
        case ',':
            t.type = T::Comma;
            break;
        case '=':
            t.type = T::Eq;
            break;
        case '+':
            t.type = T::Plus;
            break;
        case '-':
            t.type = T::Minus;
            break;
        case '*':
            t.type = T::Star;
            break;
        case '/':
            t.type = T::Slash;
            break;
        case '&':
            t.type = T::Amp;
            break;
        case '<':
            t.type = T::Lt;
            if (peek(0) == QLatin1Char('>')) {
                t.type = T::Ne;
                ++m_pos;
            } else if (peek(0) == QLatin1Char('=')) {
                t.type = T::Le;
                ++m_pos;
            }
            break;
        case '>':
            t.type = T::Gt;
            if (peek(0) == QLatin1Char('=')) {
                t.type = T::Ge;
                ++m_pos;
            }
            break;
        default:
            throw FormulaError(QStringLiteral("Unerwartetes Zeichen \"%1\".").arg(c), t.position);
        }
        return t;
    }

    // A reference: the text must outlive the lexer. parseFormula builds and uses the Parser only
    // within its own call.
    const QString &m_text;
    qsizetype m_pos = 0;
};

// --- building the tree

std::shared_ptr<Expr> node(Expr::Kind kind, int position)
{
    auto e = std::make_shared<Expr>();
    e->kind = kind;
    e->position = position;
    return e;
}

// Depth is one more than the deepest operand, so a + b over leaves of depth 1 gets depth 2. Nodes
// built with operands pass through here, and a tree deeper than kMaxFormulaDepth throws at the
// offending node.
ExprPtr finish(std::shared_ptr<Expr> e)
{
    int below = 0;
    for (const ExprPtr &o : e->operands)
        below = std::max(below, o->depth);
    e->depth = below + 1;
    if (e->depth > kMaxFormulaDepth)
        throw FormulaError(QStringLiteral("Die Formel ist zu tief verschachtelt."), e->position);
    return e;
}

ExprPtr literal(const Value &value, int position)
{
    auto e = node(Expr::Kind::Literal, position);
    e->value = value;
    return e;
}

// Case-insensitive, so "AND", "And" and "and" all work.
bool keyword(const Token &t, const char *word)
{
    return t.type == Token::Type::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

class Parser
{
public:
    // Reads the first token at once, so a lexing error can already be thrown while the parser is
    // built.
    explicit Parser(const QString &text)
        : m_lexer(text)
    {
        advance();
    }

    ExprPtr parse()
    {
        // Empty or comment-only text gives nullptr rather than an error; callers must handle a
        // null tree.
        if (m_token.type == Token::Type::End)
            return nullptr;
        ExprPtr e = orExpr();
        if (m_token.type != Token::Type::End)
            throw FormulaError(QStringLiteral("Unerwarteter Text nach dem Ende der Formel."), m_token.position);
        return e;
    }

private:
    void advance() { m_token = m_lexer.next(); }

    void expect(Token::Type type, const QString &what)
    {
        if (m_token.type != type)
            throw FormulaError(QStringLiteral("Erwartet wird %1.").arg(what), m_token.position);
        advance();
    }

    // Each nesting level of the text counts, so deep text fails early.
    struct Nesting
    {
        // Counts recursion through parentheses, not, unary minus and isnull. These can nest
        // without building deeper nodes (parentheses return their inner node), so finish alone
        // would not stop "((((1))))". The destructor also undoes the count when a FormulaError
        // unwinds the stack.
        explicit Nesting(Parser &p, int position)
            : parser(p)
        {
            if (++parser.m_nesting > kMaxFormulaDepth)
                throw FormulaError(QStringLiteral("Die Formel ist zu tief verschachtelt."), position);
        }
        ~Nesting() { --parser.m_nesting; }
        Parser &parser;
    };

    // "a or b or c" becomes one Binary node with three operands instead of nested pairs. A single
    // part comes back unchanged, with no node. The node's position is that of the first operand.
    ExprPtr chain(Expr::Op op, const char *word, ExprPtr (Parser::*part)())
    {
        const int position = m_token.position;
        ExprPtr first = (this->*part)();
        if (!keyword(m_token, word))
            return first;
        auto e = node(Expr::Kind::Binary, position);
        e->op = op;
        e->operands.push_back(first);
        while (keyword(m_token, word)) {
            advance();
            e->operands.push_back((this->*part)());
        }
        return finish(e);
    }

    ExprPtr orExpr() { return chain(Expr::Op::Or, "or", &Parser::andExpr); }
    ExprPtr andExpr() { return chain(Expr::Op::And, "and", &Parser::notExpr); }

    // not binds looser than comparison, so "not a = b" means not (a = b). "not not x" recurses
    // once per not.
    ExprPtr notExpr()
    {
        if (!keyword(m_token, "not"))
            return comparison();
        const int position = m_token.position;
        Nesting nesting(*this, position);
        advance();
        auto e = node(Expr::Kind::Not, position);
        e->operands.push_back(notExpr());
        return finish(e);
    }

    static std::optional<Expr::Op> comparisonOp(Token::Type type)
    {
        switch (type) {
        case Token::Type::Eq:
            return Expr::Op::Eq;
        case Token::Type::Ne:
            return Expr::Op::Ne;
        case Token::Type::Lt:
            return Expr::Op::Lt;
        case Token::Type::Le:
            return Expr::Op::Le;
        case Token::Type::Gt:
            return Expr::Op::Gt;
        case Token::Type::Ge:
            return Expr::Op::Ge;
        default:
            return std::nullopt;
        }
    }

    // At most one comparison per level: "a < b < c" throws, while "(a < b) = true" is allowed.
    ExprPtr comparison()
    {
        const int position = m_token.position;
        ExprPtr left = additive();
        ExprPtr result = left;
        if (const auto op = comparisonOp(m_token.type)) {
            advance();
            auto e = node(Expr::Kind::Binary, position);
            e->op = *op;
            e->operands = {left, additive()};
            result = finish(e);
        } else if (keyword(m_token, "in")) {
            advance();
            result = inList(left, position);
        }
        if (comparisonOp(m_token.type) || keyword(m_token, "in"))
            throw FormulaError(QStringLiteral("Vergleiche können nicht aneinandergereiht werden; bitte Klammern setzen."),
                               m_token.position);
        return result;
    }

    // "x in []" gives an In node holding only the needle. Items are additive expressions, so a
    // comparison inside the list needs parentheses. A trailing comma fails because additive then
    // expects a value.
    ExprPtr inList(const ExprPtr &left, int position)
    {
        expect(Token::Type::LBracket, QStringLiteral("\"[\" nach \"in\""));
        auto e = node(Expr::Kind::In, position);
        e->operands.push_back(left);
        if (m_token.type != Token::Type::RBracket) {
            while (true) {
                e->operands.push_back(additive());
                if (m_token.type != Token::Type::Comma)
                    break;
                advance();
            }
        }
        expect(Token::Type::RBracket, QStringLiteral("\"]\" am Ende der Liste"));
        return finish(e);
    }

    // Left-associative: "a - b - c" is (a - b) - c. '&' has the same precedence as '+' and '-'.
    // Each node takes the position of its operator.
    ExprPtr additive()
    {
        ExprPtr left = multiplicative();
        while (m_token.type == Token::Type::Plus || m_token.type == Token::Type::Minus
               || m_token.type == Token::Type::Amp) {
            const Expr::Op op = m_token.type == Token::Type::Plus    ? Expr::Op::Add
                                : m_token.type == Token::Type::Minus ? Expr::Op::Sub
                                                                     : Expr::Op::Concat;
            auto e = node(Expr::Kind::Binary, m_token.position);
            advance();
            e->op = op;
            e->operands = {left, multiplicative()};
            left = finish(e);
        }
        return left;
    }

    ExprPtr multiplicative()
    {
        ExprPtr left = unary();
        while (m_token.type == Token::Type::Star || m_token.type == Token::Type::Slash) {
            auto e = node(Expr::Kind::Binary, m_token.position);
            e->op = m_token.type == Token::Type::Star ? Expr::Op::Mul : Expr::Op::Div;
            advance();
            e->operands = {left, unary()};
            left = finish(e);
        }
        return left;
    }

    // A minus before a number literal is folded into the literal: "-5" is the literal -5, and
    // "--5" is 5. Otherwise a Negate node is built.
    ExprPtr unary()
    {
        if (m_token.type != Token::Type::Minus)
            return primary();
        const int position = m_token.position;
        Nesting nesting(*this, position);
        advance();
        ExprPtr operand = unary();
        if (operand->kind == Expr::Kind::Literal && operand->value.type() == Value::Type::Number)
            return literal(Value::number(-operand->value.toNumber()), position);
        auto e = node(Expr::Kind::Negate, position);
        e->operands.push_back(operand);
        return finish(e);
    }

    // Parentheses add no node of their own; the inner tree is returned.
    ExprPtr primary()
    {
        const Token t = m_token;
        switch (t.type) {
        case Token::Type::Number:
            advance();
            return literal(Value::number(t.number), t.position);
        case Token::Type::String:
            advance();
            return literal(Value::text(t.text), t.position);
        case Token::Type::Date:
            advance();
            return literal(Value::date(t.date), t.position);
        case Token::Type::Field: {
            advance();
            auto e = node(Expr::Kind::Field, t.position);
            e->field = t.field;
            return e;
        }
        case Token::Type::Formula: {
            advance();
            auto e = node(Expr::Kind::Formula, t.position);
            e->name = t.text;
            return e;
        }
        case Token::Type::LParen: {
            Nesting nesting(*this, t.position);
            advance();
            ExprPtr inner = orExpr();
            expect(Token::Type::RParen, QStringLiteral("\")\""));
            return inner;
        }
        case Token::Type::Name:
            return named(t);
        case Token::Type::End:
            throw FormulaError(QStringLiteral("Die Formel endet unerwartet."), t.position);
        default:
            throw FormulaError(QStringLiteral("Erwartet wird ein Wert, ein Feld oder \"(\"."), t.position);
        }
    }

    // The name has already been consumed when the checks run. CurrentDate takes an optional "()".
    // Any name other than true, false, currentdate, isnull and date throws at the name's position.
    ExprPtr named(const Token &t)
    {
        advance();
        if (keyword(t, "true") || keyword(t, "false"))
            return literal(Value::boolean(keyword(t, "true")), t.position);
        if (keyword(t, "currentdate")) {
            if (m_token.type == Token::Type::LParen) {
                advance();
                expect(Token::Type::RParen, QStringLiteral("\")\""));
            }
            return node(Expr::Kind::CurrentDate, t.position);
        }
        if (keyword(t, "isnull")) {
            Nesting nesting(*this, t.position);
            expect(Token::Type::LParen, QStringLiteral("\"(\" nach isnull"));
            auto e = node(Expr::Kind::IsNull, t.position);
            e->operands.push_back(orExpr());
            expect(Token::Type::RParen, QStringLiteral("\")\""));
            return finish(e);
        }
        if (keyword(t, "date"))
            return dateFunction(t.position);
        throw FormulaError(QStringLiteral("Unbekannter Name \"%1\".").arg(t.text), t.position);
    }

    // Date(yyyy, m, d) with whole numbers only: a date literal.
    ExprPtr dateFunction(int position)
    {
        expect(Token::Type::LParen, QStringLiteral("\"(\" nach Date"));
        int parts[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            // Only plain integer literals are accepted. 3.5 fails, and so does -3, because its
            // minus is a separate token. Expressions are rejected too.
            if (m_token.type != Token::Type::Number || m_token.number != double(int(m_token.number)))
                throw FormulaError(QStringLiteral("Date erwartet Jahr, Monat und Tag als ganze Zahlen."), m_token.position);
            parts[i] = int(m_token.number);
            advance();
            if (i < 2)
                expect(Token::Type::Comma, QStringLiteral("\",\""));
        }
        expect(Token::Type::RParen, QStringLiteral("\")\""));
        // Out-of-range parts such as Date(2024, 2, 30) make an invalid QDate and throw at Date's
        // position.
        const QDate date(parts[0], parts[1], parts[2]);
        if (!date.isValid())
            throw FormulaError(QStringLiteral("Ungültiges Datum."), position);
        return literal(Value::date(date), position);
    }

    Lexer m_lexer;
    Token m_token;
    int m_nesting = 0;
};

// --- evaluating

[[noreturn]] void typeError(const QString &what)
{
    // Throws a ReportError rather than a FormulaError, so evaluation errors carry no text
    // position.
    throw ReportError(what);
}

// Allows four times the parse depth, because formula references add levels. A formula that refers
// to itself, directly or in a circle, ends here instead of exhausting the stack.
void checkDepth(int depth)
{
    if (depth > kMaxFormulaDepth * 4)
        throw ReportError(QStringLiteral("Formeln verweisen zu tief aufeinander (Kreisbezug?)."));
}

ExprPtr lookupFormula(const FormulaLookup &formulas, const QString &name)
{
    // An empty lookup function and an unknown name both end in the same error.
    ExprPtr body = formulas ? formulas(name) : nullptr;
    if (!body)
        throw ReportError(QStringLiteral("Die Formel {@%1} gibt es im Report nicht.").arg(name));
    return body;
}

bool isComparison(Expr::Op op)
{
    switch (op) {
    case Expr::Op::Eq:
    case Expr::Op::Ne:
    case Expr::Op::Lt:
    case Expr::Op::Le:
    case Expr::Op::Gt:
    case Expr::Op::Ge:
        return true;
    default:
        return false;
    }
}

// order follows the usual sign rule: negative when the first value is smaller, zero when equal.
bool comparisonHolds(Expr::Op op, int order)
{
    switch (op) {
    case Expr::Op::Eq:
        return order == 0;
    case Expr::Op::Ne:
        return order != 0;
    case Expr::Op::Lt:
        return order < 0;
    case Expr::Op::Le:
        return order <= 0;
    case Expr::Op::Gt:
        return order > 0;
    case Expr::Op::Ge:
        return order >= 0;
    default:
        return false;
    }
}

// The spaces are part of the result. Every other operator, And included, gives " AND "; condition
// only calls this for comparisons, And and Or.
const char *sqlOperator(Expr::Op op)
{
    switch (op) {
    case Expr::Op::Eq:
        return " = ";
    case Expr::Op::Ne:
        return " <> ";
    case Expr::Op::Lt:
        return " < ";
    case Expr::Op::Le:
        return " <= ";
    case Expr::Op::Gt:
        return " > ";
    case Expr::Op::Ge:
        return " >= ";
    case Expr::Op::Or:
        return " OR ";
    default:
        return " AND ";
    }
}

} // namespace

FormulaError::FormulaError(const QString &reason, int position)
    : ReportError(QStringLiteral("Fehler in der Formel an Position %1: %2").arg(position + 1).arg(reason))
    , m_reason(reason)
    , m_position(position)
{
}

ExprPtr parseFormula(const QString &text)
{
    // Checked before lexing; the error is positioned at kMaxFormulaLength.
    if (text.size() > kMaxFormulaLength)
        throw FormulaError(QStringLiteral("Die Formel ist zu lang."), kMaxFormulaLength);
    return Parser(text).parse();
}

// Doubles every '"' and wraps the text in quotes. Ab"c becomes "Ab""c", which the lexer reads back
// as Ab"c.
QString formulaString(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Flattens And nodes recursively, as in "(a and b) and c", which keeps an inner And after parsing.
// Anything else is a single part, and a null tree gives an empty list. {@Formula} references are
// not looked through.
QList<ExprPtr> conjuncts(const ExprPtr &expr)
{
    if (!expr)
        return {};
    if (expr->kind != Expr::Kind::Binary || expr->op != Expr::Op::And)
        return {expr};
    QList<ExprPtr> parts;
    for (const ExprPtr &o : expr->operands)
        parts += conjuncts(o);
    return parts;
}

namespace {

// Fields are kept in order of first appearance, without duplicates. Formula references are
// followed, so an unknown formula throws here already.
void collect(const Expr &expr, const FormulaLookup &formulas, QList<FieldRef> &fields, int depth)
{
    checkDepth(depth);
    if (expr.kind == Expr::Kind::Field) {
        if (!fields.contains(expr.field))
            fields.append(expr.field);
        return;
    }
    if (expr.kind == Expr::Kind::Formula) {
        collect(*lookupFormula(formulas, expr.name), formulas, fields, depth + 1);
        return;
    }
    for (const ExprPtr &o : expr.operands)
        collect(*o, formulas, fields, depth + 1);
}

} // namespace

void collectFields(const Expr &expr, const FormulaLookup &formulas, QList<FieldRef> &fields)
{
    collect(expr, formulas, fields, 0);
}

// --- Evaluator

Evaluator::Evaluator(FormulaLookup formulas, QDate today, const RegionalSettings &regional)
    : m_formulas(std::move(formulas))
    , m_today(today)
    , m_regional(regional)
{
}

Value Evaluator::evaluate(const Expr &expr, const FieldReader &fields) const
{
    return eval(expr, fields, 0);
}

// An unknown (null) result counts as false, so such a record is not selected; any other
// non-boolean result throws.
bool Evaluator::isTrue(const Expr &expr, const FieldReader &fields) const
{
    const Value v = evaluate(expr, fields);
    if (v.isNull())
        return false;
    if (v.type() != Value::Type::Boolean)
        typeError(QStringLiteral("Die Auswahlformel ergibt keinen Wahrheitswert."));
    return v.toBool();
}

Value Evaluator::eval(const Expr &expr, const FieldReader &fields, int depth) const
{
    checkDepth(depth);
    switch (expr.kind) {
    case Expr::Kind::Literal:
        return expr.value;
    case Expr::Kind::Field:
        return fields(expr.field);
    case Expr::Kind::Formula:
        return eval(*lookupFormula(m_formulas, expr.name), fields, depth + 1);
    case Expr::Kind::CurrentDate:
        return Value::date(m_today);
    case Expr::Kind::Not: {
        // not of an unknown stays unknown.
        const Value v = eval(*expr.operands[0], fields, depth + 1);
        if (v.isNull())
            return v;
        if (v.type() != Value::Type::Boolean)
            typeError(QStringLiteral("\"not\" erwartet einen Wahrheitswert."));
        return Value::boolean(!v.toBool());
    }
    case Expr::Kind::Negate: {
        const Value v = eval(*expr.operands[0], fields, depth + 1);
        if (v.isNull())
            return v;
        const auto n = v.asNumber();
        if (!n)
            typeError(QStringLiteral("\"-\" erwartet eine Zahl."));
        return Value::number(-*n);
    }
    case Expr::Kind::IsNull:
        // isnull itself is never unknown.
        return Value::boolean(eval(*expr.operands[0], fields, depth + 1).isNull());
    case Expr::Kind::In: {
        // A null needle gives null. Any match gives true, even when other items could not be
        // compared. No match gives null if some comparison gave no order, otherwise false; an
        // empty list therefore gives false.
        const Value needle = eval(*expr.operands[0], fields, depth + 1);
        if (needle.isNull())
            return needle;
        bool unknown = false;
        for (size_t i = 1; i < expr.operands.size(); ++i) {
            const auto order = compareValues(needle, eval(*expr.operands[i], fields, depth + 1));
            if (!order)
                unknown = true;
            else if (*order == 0)
                return Value::boolean(true);
        }
        return unknown ? Value() : Value::boolean(false);
    }
    case Expr::Kind::Binary:
        return binary(expr, fields, depth);
    }
    return {};
}

Value Evaluator::binary(const Expr &expr, const FieldReader &fields, int depth) const
{
    // Operands are evaluated in order, and the first one equal to the decider ends the loop. "null
    // or true" is true, "null and true" is null, "false and null" is false. Operands after the
    // deciding one are not evaluated, so their types are not checked.
    if (expr.op == Expr::Op::And || expr.op == Expr::Op::Or) {
        // Three-valued: a deciding operand wins over an unknown one.
        const bool decider = expr.op == Expr::Op::Or;
        bool unknown = false;
        for (const ExprPtr &o : expr.operands) {
            const Value v = eval(*o, fields, depth + 1);
            if (v.isNull()) {
                unknown = true;
                continue;
            }
            if (v.type() != Value::Type::Boolean)
                typeError(QStringLiteral("\"and\" und \"or\" erwarten Wahrheitswerte."));
            if (v.toBool() == decider)
                return Value::boolean(decider);
        }
        return unknown ? Value() : Value::boolean(!decider);
    }
    const Value a = eval(*expr.operands[0], fields, depth + 1);
    const Value b = eval(*expr.operands[1], fields, depth + 1);
    if (isComparison(expr.op)) {
        const auto order = compareValues(a, b);
        // When compareValues gives no order, a null for instance, the comparison is unknown rather
        // than false.
        return order ? Value::boolean(comparisonHolds(expr.op, *order)) : Value();
    }
    if (a.isNull() || b.isNull())
        return {};
    if (expr.op == Expr::Op::Concat)
        return Value::text(a.display(m_regional) + b.display(m_regional));
    if (expr.op == Expr::Op::Add && a.type() == Value::Type::Text && b.type() == Value::Type::Text)
        return Value::text(a.toText() + b.toText());
    // Dates: a date plus or minus days, or the days between two dates
    // (SQLite delivers dates as ISO text).
    const auto dateOf = [](const Value &v) {
        return v.type() == Value::Type::Date || v.type() == Value::Type::Text ? v.asDate() : std::nullopt;
    };
    // Text counts as a date when asDate can read it, so two dates as text that are added are
    // already joined by the text rule above, while subtracted ones give days.
    const auto day = dateOf(a);
    if (day && (expr.op == Expr::Op::Add || expr.op == Expr::Op::Sub)) {
        if (expr.op == Expr::Op::Sub) {
            // Gives a minus b in days: #2024-03-31# - #2024-03-01# is 30.
            if (const auto other = dateOf(b))
                return Value::number(double(other->daysTo(*day)));
        }
        if (b.type() == Value::Type::Number)
            return Value::date(day->addDays(qint64(expr.op == Expr::Op::Add ? b.toNumber() : -b.toNumber())));
    }
    const auto x = a.asNumber();
    const auto y = b.asNumber();
    if (!x || !y)
        typeError(QStringLiteral("Rechnen ist nur mit Zahlen möglich."));
    switch (expr.op) {
    case Expr::Op::Add:
        return Value::number(*x + *y);
    case Expr::Op::Sub:
        return Value::number(*x - *y);
    case Expr::Op::Mul:
        return Value::number(*x * *y);
    case Expr::Op::Div:
        // As in SQL: no result rather than a failed report.
        return *y == 0.0 ? Value() : Value::number(*x / *y);
    default:
        return {};
    }
}

// --- SqlCompiler

SqlCompiler::SqlCompiler(const SqlFormat &format, ColumnName columns, FormulaLookup formulas, QDate today)
    : m_format(format)
    , m_columns(std::move(columns))
    , m_formulas(std::move(formulas))
    , m_today(today)
{
}

std::optional<QString> SqlCompiler::compileCondition(const Expr &expr) const
{
    return condition(expr, 0);
}

// Follows a chain of formula references down to the first node that is not a reference, checking
// the depth at each step.
const Expr &SqlCompiler::resolved(const Expr &expr, int depth) const
{
    const Expr *e = &expr;
    while (e->kind == Expr::Kind::Formula) {
        checkDepth(++depth);
        e = lookupFormula(m_formulas, e->name).get();
    }
    return *e;
}

// Boolean literals become (1=1) and (1=0). And and Or translate all or nothing: one operand
// without an SQL form leaves the whole condition without one. Comparisons, in and isnull only take
// operands that operand() can translate, and arithmetic, concatenation and negation give none. So
// {T.A} = 5 and {T.B} in ["x"] becomes "((C1 = N) AND (C2 IN (S)))", with C1 and C2 the names
// m_columns gives and N and S the SqlFormat's forms of 5 and "x".
std::optional<QString> SqlCompiler::condition(const Expr &source, int depth) const
{
    checkDepth(depth);
    const Expr &expr = resolved(source, depth);
    switch (expr.kind) {
    case Expr::Kind::Literal:
        if (expr.value.type() == Value::Type::Boolean)
            return QString::fromLatin1(expr.value.toBool() ? "(1=1)" : "(1=0)");
        return std::nullopt;
    case Expr::Kind::Not: {
        const auto inner = condition(*expr.operands[0], depth + 1);
        return inner ? std::optional(QStringLiteral("(NOT ") + *inner + QLatin1Char(')')) : std::nullopt;
    }
    case Expr::Kind::IsNull: {
        const auto inner = operand(*expr.operands[0], depth + 1);
        return inner ? std::optional(QLatin1Char('(') + *inner + QStringLiteral(" IS NULL)")) : std::nullopt;
    }
    case Expr::Kind::In: {
        const auto needle = operand(*expr.operands[0], depth + 1);
        if (!needle)
            return std::nullopt;
        // An empty list becomes (1=0), which matches the evaluator's false for a known needle.
        if (expr.operands.size() == 1)
            return QStringLiteral("(1=0)");
        QStringList items;
        for (size_t i = 1; i < expr.operands.size(); ++i) {
            const auto item = operand(*expr.operands[i], depth + 1);
            if (!item)
                return std::nullopt;
            items << *item;
        }
        return QLatin1Char('(') + *needle + QStringLiteral(" IN (") + items.join(QStringLiteral(", "))
               + QStringLiteral("))");
    }
    case Expr::Kind::Binary: {
        if (expr.op == Expr::Op::And || expr.op == Expr::Op::Or) {
            QStringList parts;
            for (const ExprPtr &o : expr.operands) {
                const auto part = condition(*o, depth + 1);
                if (!part)
                    return std::nullopt;
                parts << *part;
            }
            return QLatin1Char('(') + parts.join(QString::fromLatin1(sqlOperator(expr.op))) + QLatin1Char(')');
        }
        if (!isComparison(expr.op))
            return std::nullopt;
        const auto a = operand(*expr.operands[0], depth + 1);
        const auto b = operand(*expr.operands[1], depth + 1);
        if (!a || !b)
            return std::nullopt;
        return QLatin1Char('(') + *a + QString::fromLatin1(sqlOperator(expr.op)) + *b + QLatin1Char(')');
    }
    default:
        return std::nullopt;
    }
}

// Fields go through m_columns, and CurrentDate becomes the run date in the SqlFormat's date form.
// Literals use the format's number, quoted text and date forms. A boolean literal, or any computed
// node, has no operand form.
std::optional<QString> SqlCompiler::operand(const Expr &source, int depth) const
{
    checkDepth(depth);
    const Expr &expr = resolved(source, depth);
    switch (expr.kind) {
    case Expr::Kind::Field:
        return m_columns(expr.field);
    case Expr::Kind::CurrentDate:
        return m_format.SqlDate(m_today);
    case Expr::Kind::Literal:
        switch (expr.value.type()) {
        case Value::Type::Number:
            return m_format.SqlFloat(expr.value.toNumber());
        case Value::Type::Text:
            return m_format.QuoteSqlString(expr.value.toText());
        case Value::Type::Date:
            return m_format.SqlDate(expr.value.toDate());
        case Value::Type::Null:
            return QStringLiteral("NULL");
        case Value::Type::Boolean:
            break;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace vk::report
