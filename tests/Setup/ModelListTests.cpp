// SPDX-License-Identifier: MIT
#include "Setup/ModelList.h"
#include "Setup/SetupError.h"
#include "Setup/TrustedAddress.h"
#include "tests/support/Files.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>

using namespace setup;
using namespace tests;
using namespace Qt::StringLiterals;

namespace {

const QByteArray checksum(64, 'a');

QByteArray entry(const QByteArray& changes = {}) {
    const QByteArray usual =
        R"("name": "A", "licence": "MIT", "size": 5, "address": "https://a.example/f",
        "sha256": ")" +
        checksum + R"(", "machineMemory": 0)";
    return '{' + usual + (changes.isEmpty() ? QByteArray() : ", " + changes) + '}';
}

QByteArray listOf(const QByteArrayList& entries) {
    return "{\"models\": [" + entries.join(", ") + "]}";
}

} // namespace

class ModelListTests final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_folder = std::make_unique<QTemporaryDir>();
        m_path = m_folder->filePath(u"models.json"_s);
    }

    void theListThatIsInstalledReads() {
        const auto offers = readModelList(QStringLiteral(MODEL_LIST));
        QCOMPARE(offers.size(), 2);
        QCOMPARE(offers.at(0).name, u"Qwen2.5 1.5B Instruct"_s);
        QCOMPARE(offers.at(0).size, 1'117'320'736);
        QCOMPARE(offers.at(0).licence, u"Apache-2.0"_s);
        QCOMPARE(offers.at(1).name, u"Qwen3 4B Instruct (2507)"_s);
        QCOMPARE(offers.at(1).size, 2'497'281'120);
        for (const ModelOffer& offer : offers)
            QCOMPARE(offer.address.scheme(), u"https"_s);
    }

    void theRecommendedOneFollowsTheMemory_data() {
        QTest::addColumn<quint64>("memory");
        QTest::addColumn<qsizetype>("index");
        QTest::newRow("16 GB") << quint64(16'384'000'000) << qsizetype(1);
        QTest::newRow("12 GB") << quint64(12'000'000'000) << qsizetype(1);
        QTest::newRow("less") << quint64(11'999'999'999) << qsizetype(0);
        QTest::newRow("4 GB") << quint64(4'000'000'000) << qsizetype(0);
    }
    void theRecommendedOneFollowsTheMemory() {
        QFETCH(quint64, memory);
        const auto offers = readModelList(QStringLiteral(MODEL_LIST));
        QTEST(recommendedOffer(offers, memory), "index");
    }

    void whereNoneSuitsTheSmallestIsRecommended() {
        QList<ModelOffer> offers(2);
        offers[0].machineMemory = 5;
        offers[1].machineMemory = 6;
        QCOMPARE(recommendedOffer(offers, 1), qsizetype(0));
    }

    void anOfferIsFoundByItsName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qsizetype>("index");
        QTest::newRow("small") << u"small"_s << qsizetype(0);
        QTest::newRow("large") << u"large"_s << qsizetype(1);
        QTest::newRow("its name") << u"Qwen2.5 1.5B Instruct"_s << qsizetype(0);
        QTest::newRow("in another case") << u"qwen3 4b instruct (2507)"_s << qsizetype(1);
        QTest::newRow("another") << u"medium"_s << qsizetype(-1);
    }
    void anOfferIsFoundByItsName() {
        QFETCH(QString, name);
        const auto offers = readModelList(QStringLiteral(MODEL_LIST));
        QTEST(findOffer(offers, name).value_or(-1), "index");
    }

    void theSmallestComesFirst() {
        writeBytes(m_path, listOf({entry(R"("name": "Large", "size": 9)"),
                                   entry(R"("name": "Small", "size": 2)")}));
        const auto offers = readModelList(m_path);
        QCOMPARE(offers.constFirst().name, u"Small"_s);
        QCOMPARE(offers.constLast().name, u"Large"_s);
    }

    void aListThatIsDamagedIsToldInASentence_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("told");
        const auto format = u"is damaged: it is not in the expected format."_s;
        QTest::newRow("empty file") << QByteArray() << format;
        QTest::newRow("no JSON") << QByteArray("models") << format;
        QTest::newRow("a list") << QByteArray("[]") << format;
        QTest::newRow("no list") << QByteArray("{}") << format;
        QTest::newRow("an entry that is a text") << listOf({"\"A\""}) << format;
        QTest::newRow("a size that is a text") << listOf({entry(R"("size": "5")")}) << format;
        QTest::newRow("a fraction of a byte") << listOf({entry(R"("size": 5.5)")}) << format;
        QTest::newRow("no licence") << listOf({entry(R"("licence": null)")}) << format;
        QTest::newRow("no models") << listOf({}) << u"is damaged: it is empty."_s;
        QTest::newRow("no name") << listOf({entry(R"("name": " ")")})
                                 << u"is damaged: a model has no name."_s;
        const auto size = u"is damaged: the size of A is not one."_s;
        QTest::newRow("no size") << listOf({entry(R"("size": 0)")}) << size;
        QTest::newRow("a negative size") << listOf({entry(R"("size": -5)")}) << size;
        const auto address = u"is damaged: the address of A is not a secure one."_s;
        for (const char* wrong : {"http://a.example/f", "ftp://a.example/f", "file:///etc/passwd",
                                  "https:///f", "f", "", "https://user:word@a.example/f",
                                  "http://127.0.0.1.example/f", "http://localhost/f"})
            QTest::newRow(wrong) << listOf({entry("\"address\": \"" + QByteArray(wrong) + '"')})
                                 << address;
        const auto sum = u"is damaged: the checksum of A is not one."_s;
        QTest::newRow("short") << listOf({entry(R"("sha256": "aa")")}) << sum;
        QTest::newRow("no digits")
            << listOf({entry("\"sha256\": \"" + QByteArray(64, 'x') + '"')}) << sum;
        QTest::newRow("a path") << listOf({entry("\"sha256\": \"../" + QByteArray(61, 'a') + '"')})
                                << sum;
        QTest::newRow("memory") << listOf({entry(R"("machineMemory": -1)")})
                                << u"is damaged: the memory for A is not one."_s;
    }
    void aListThatIsDamagedIsToldInASentence() {
        QFETCH(QByteArray, list);
        QFETCH(QString, told);
        writeBytes(m_path, list);
        try {
            readModelList(m_path);
            QFAIL("it was read");
        } catch (const SetupError& error) {
            QCOMPARE(error.errorDescription(), u"The list of models, %1, "_s.arg(m_path) + told);
        }
    }

    void aListThatIsNotThereIsToldInASentence() {
        try {
            readModelList(m_path);
            QFAIL("it was read");
        } catch (const SetupError& error) {
            QCOMPARE(error.errorDescription(),
                     u"The list of models, %1, cannot be read."_s.arg(m_path));
        }
    }

    void aServerMaySendOnToASecureAddressOnly_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("may");
        const auto https = u"https://a.example/f"_s;
        const auto own = u"http://127.0.0.1:80/f"_s;
        QTest::newRow("secure") << https << u"https://b.example/g"_s << true;
        QTest::newRow("not secure any more") << https << u"http://a.example/f"_s << false;
        QTest::newRow("a file") << https << u"file:///etc/passwd"_s << false;
        QTest::newRow("back to this machine") << https << own << false;
        QTest::newRow("on this machine") << own << u"http://127.0.0.1:81/g"_s << true;
        QTest::newRow("from this machine") << own << https << false;
        QTest::newRow("a name for it") << own << u"http://localhost:81/g"_s << false;
    }
    void aServerMaySendOnToASecureAddressOnly() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QTEST(mayFollow(QUrl(from), QUrl(to)), "may");
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
};

TELLWICK_TEST(ModelListTests, Nothing)
#include "ModelListTests.moc"
