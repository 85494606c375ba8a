/*
 * Checks the two directions of the Windows-1252 codec against each other, and the UTF-8 check
 * against fixed rows and Qt's own decoder. Each code page row runs both ways, bytes to text and
 * back, so a fault in one direction cannot hide behind the other. Characters the code page lacks
 * are tried twice: fitsWindows1252() has to report them, and toWindows1252() has to replace them.
 * The UTF-8 rows name the edge cases one by one, and the last test then covers short sequences
 * widely and four-byte ones by sampling.
 */
#include "files/windows1252.h"

#include <QtTest>

using namespace gc;
using namespace Qt::StringLiterals;

// The codec that delimited files are read and written with, and the UTF-8
// check that decides between it and UTF-8.
class TestWindows1252 : public QObject {
    Q_OBJECT

private slots:
    void everyByteSurvivesARoundTrip();
    void decodesTheCodePage_data();
    void decodesTheCodePage();
    void fitsOnlyWhatTheCodePageHolds_data();
    void fitsOnlyWhatTheCodePageHolds();
    void fallbackGetsWholeCodePoints();
    void validUtf8_data();
    void validUtf8();
    void validUtf8AgreesWithQtDecoder();
};

// All 256 byte values go through in one string. The size check holds the decoder to one UTF-16
// unit for each byte, and the comparison at the end fails if two bytes decode to the same
// character, since one of them could not come back.
void TestWindows1252::everyByteSurvivesARoundTrip()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromWindows1252(all);
    QCOMPARE(text.size(), 256);
    QVERIFY(fitsWindows1252(text));
    QCOMPARE(toWindows1252(text), all);
}

void TestWindows1252::decodesTheCodePage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("Rue;1") << u"Rue;1"_s;
    QTest::newRow("euro and quotes") << QByteArray("\x80\x93\x94") << u"\u20AC\u201C\u201D"_s;
    QTest::newRow("oe ligature, Y diaeresis") << QByteArray("\x9C\x9F") << u"\u0153\u0178"_s;
    // The code page gives these five bytes no character. They decode to the control character of
    // the same number, 0x81 to U+0081, so a file holding them is written back unchanged.
    QTest::newRow("unassigned bytes keep their value")
        << QByteArray("\x81\x8D\x8F\x90\x9D") << u"\u0081\u008D\u008F\u0090\u009D"_s;
    QTest::newRow("latin-1 half") << QByteArray("\xA0\xE9\xFF") << u"\u00A0\u00E9\u00FF"_s;
    // The length 3 is given by hand because a constructor that looks for the end of the text would
    // stop at the NUL and keep just "a".
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QStringView(u"a\0b", 3).toString();
}

void TestWindows1252::decodesTheCodePage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(fromWindows1252(bytes), text);
    QCOMPARE(toWindows1252(text), bytes);
}

void TestWindows1252::fitsOnlyWhatTheCodePageHolds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("French") << u"Château d'Œuf, 12 €"_s << true;
    QTest::newRow("C1 control of an unassigned byte") << u"\u0081"_s << true;
    // Byte 0x80 stands for the euro sign, so no byte is left that decodes to U+0080. U+0081 in the
    // row above fits because byte 0x81 is unassigned and keeps its value.
    QTest::newRow("C1 control of an assigned byte") << u"\u0080"_s << false;
    // The first character past the Latin-1 range. Its low byte is 0, so cutting it to eight bits
    // would turn it into a NUL.
    QTest::newRow("A macron") << u"\u0100"_s << false;
    QTest::newRow("CJK") << u"東京"_s << false;
    QTest::newRow("emoji") << u"\U0001F600"_s << false;
    // Half of a surrogate pair is no character by itself, yet a QString can hold one, so the check
    // must cope with it.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << false;
}

void TestWindows1252::fitsOnlyWhatTheCodePageHolds()
{
    QFETCH(QString, text);
    QFETCH(bool, fits);
    QCOMPARE(fitsWindows1252(text), fits);
}

// The fallback is handed a whole code point: U+1F600 takes two units in a QString but gives the
// single reference &#128512;. The é fits the code page and becomes byte E9 without a call to the
// fallback.
void TestWindows1252::fallbackGetsWholeCodePoints()
{
    const auto reference = [](char32_t c) -> QByteArray {
        return "&#" + QByteArray::number(uint(c)) + ';';
    };
    QCOMPARE(toWindows1252(u"a\U0001F600é東"_s, reference), QByteArray("a&#128512;\xE9&#26481;"));
    // With no fallback given, a character that does not fit becomes a question mark.
    QCOMPARE(toWindows1252(u"東"_s), QByteArray("?"));
}

void TestWindows1252::validUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ascii with NUL") << QByteArray("a\0b", 3) << true;
    QTest::newRow("e acute") << QByteArray("caf\xC3\xA9") << true;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") << true;
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << true;
    QTest::newRow("last code point") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("U+FFFF is a character") << QByteArray("\xEF\xBF\xBF") << true;
    // ED 9F BF is U+D7FF. One step further, ED A0 80, would be U+D800, the first surrogate, which
    // the "surrogate" row refuses. After the lead byte ED the second byte must therefore stay
    // below A0.
    QTest::newRow("last before surrogates") << QByteArray("\xED\x9F\xBF") << true;
    QTest::newRow("Windows-1252 e acute") << QByteArray("caf\xE9") << false;
    QTest::newRow("lone continuation") << QByteArray("\x80") << false;
    // The payload bits of C0 AF give 0x2F, the slash, which has a one-byte form. Accepting longer
    // forms would let one character be spelled in several ways.
    QTest::newRow("overlong slash, 2 bytes") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("overlong, C1 lead") << QByteArray("\xC1\xBF") << false;
    QTest::newRow("overlong, 3 bytes") << QByteArray("\xE0\x80\xAF") << false;
    QTest::newRow("overlong, 4 bytes") << QByteArray("\xF0\x80\x80\xAF") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    // F4 90 80 80 works out to 0x110000, one past the last code point, which F4 8F BF BF encodes
    // in a row above.
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("F5 lead") << QByteArray("\xF5\x80\x80\x80") << false;
    QTest::newRow("FF") << QByteArray("\xFF") << false;
    QTest::newRow("cut at the end") << QByteArray("abc\xC3") << false;
    // The literal is split because a hex escape takes in all the hex digits that follow: written
    // in one piece, the letters after \x82 would become part of the escape. The sequence lacks its
    // third byte, and an ASCII letter stands in its place.
    QTest::newRow("cut before ASCII") << QByteArray("\xE2\x82"
                                                    "abcdefgh")
                                      << false;
    // The bad byte sits right after 8 ASCII bytes here and after 16 in the next row. A check that
    // reads plain ASCII eight bytes at a time would change over to single bytes at these offsets.
    QTest::newRow("bad byte after eight ASCII") << QByteArray("abcdefgh\xE9") << false;
    QTest::newRow("bad byte after sixteen ASCII") << QByteArray("abcdefghijklmnop\xE9xyz") << false;
    QTest::newRow("good after sixteen ASCII") << QByteArray("abcdefghijklmnop\xC3\xA9xyz") << true;
}

void TestWindows1252::validUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(isValidUtf8(bytes), valid);
}

// Qt's decoder turns every ill-formed sequence into U+FFFD, so a sequence is
// well-formed exactly when decoding and encoding again gives it back. (The
// leading "a" keeps Qt from dropping a byte-order mark.)
void TestWindows1252::validUtf8AgreesWithQtDecoder()
{
    const auto check = [](const QByteArray &sequence) {
        const QByteArray bytes = 'a' + sequence;
        const bool qtValid = QString::fromUtf8(bytes).toUtf8() == bytes;
        // QFAIL records the failure and returns from this lambda, not from the test, so the loops
        // below go on. The bytes are printed in hex because they may not be readable as text.
        if (isValidUtf8(bytes) != qtValid)
            QFAIL(qPrintable("disagreement on " + QString::fromLatin1(bytes.toHex(' '))));
    };
    QByteArray bytes(3, 0);
    // Every lead byte from 80 up meets every second byte. The third runs from 7F to C0, one past
    // each end of the continuation range 80 to BF. That makes 32,768 two-byte and 2,162,688
    // three-byte sequences.
    for (int a = 0x80; a < 0x100; ++a) {
        bytes[0] = char(a);
        for (int b = 0; b < 0x100; ++b) {
            bytes[1] = char(b);
            // The first two bytes are tried alone as well, which covers two-byte characters and
            // three- or four-byte ones cut short.
            check(bytes.left(2));
            for (int c = 0x7F; c < 0xC1; ++c) {
                bytes[2] = char(c);
                check(bytes);
            }
        }
    }
    // The fixed seed gives the same sequences in each run, so a disagreement can be reproduced.
    QRandomGenerator random(1252);
    for (int i = 0; i < 200000; ++i) {
        QByteArray four(4, 0);
        // bounded() excludes its limit: leads run from F0 to F7, of which F5 to F7 are invalid.
        // The other bytes run from 70 to CF, so 64 of their 96 values are continuation bytes, and
        // both valid and broken sequences turn up often.
        four[0] = char(0xF0 + random.bounded(8));
        for (int k = 1; k < 4; ++k)
            four[k] = char(0x70 + random.bounded(0x60));
        check(four);
    }
}

QTEST_GUILESS_MAIN(TestWindows1252)
#include "tst_windows1252.moc"
