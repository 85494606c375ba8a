#pragma once

#include <QByteArray>
#include <QStringView>

#include <cstring>

namespace gc {

// A UTF-8 point document written straight into its bytes: fixed ASCII parts
// as they are, texts escaped as XML or JSON ask. A surrogate pair goes out
// as its one character, a lone surrogate as U+FFFD, so the bytes are always
// valid UTF-8. The bytes grow in few steps from `expectedSize`.
class DocumentBytes {
public:
    explicit DocumentBytes(qsizetype expectedSize);

    // ASCII text and characters, without escaping.
    template <qsizetype N> void ascii(const char (&text)[N]) { write(text, N - 1); }
    void ascii(char c) { *room(1) = c, ++m_at; }
    void write(const char *data, qsizetype size)
    {
        std::memcpy(room(size), data, size_t(size));
        m_at += size;
    }

    // `value` as XML character data, fit for an attribute or an element: &
    // < > " as entity references; a character XML 1.0 forbids (a control
    // other than tab, LF and CR, U+FFFE, U+FFFF) as U+FFFD.
    void xmlText(QStringView value);

    // `value` as the inside of a JSON string: " and \ escaped, controls as
    // \b, \f, \n, \r, \t or \u00XX.
    void jsonText(QStringView value);

    // A coordinate already checked as a decimal number (sign, digits, at
    // most one point, blanks around) as a JSON number: the shortest text that
    // reads back as the same double, as QString::number(value, 'g',
    // QLocale::FloatingPointShortest) writes it.
    void jsonNumber(QStringView decimal);

    // The document; the object is empty afterwards.
    QByteArray take();

private:
    // Where the next `size` bytes go.
    char *room(qsizetype size)
    {
        if (m_end - m_at < size)
            grow(size);
        return m_at;
    }
    void grow(qsizetype size);

    QByteArray m_bytes; // sized to its capacity; the written part ends at m_at
    char *m_at = nullptr;
    char *m_end = nullptr;
};

} // namespace gc
