#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace vk {

class Database;
class Query;

// Who books the sample data, and for which inventory and branch.
struct SampleDataSetup
{
    QString inventoryName;
    QString userShortName;
    QString branch; // the branch of the main window; empty: none
    bool customerVariant = false;
    // Date and time stamped on each booking.
    std::function<QDateTime()> now = &QDateTime::currentDateTime;
};

// The remark every sample booking carries.
inline const QString kSampleRemark = QStringLiteral("Probe! Keine realen Daten!");

// Fills the protocol with bookings made from the article master, as if every
// stock article had been counted, with a shortfall on every second booking.
// The reduction switch lives as long as the generator: the main window keeps
// one for the whole run.
class SampleDataGenerator
{
public:
    explicit SampleDataGenerator(Database &db);

    // Called before each article with its number; false stops the run there.
    using ArticleHook = std::function<bool(const QString &artnr)>;

    // Writes the bookings and returns how many. A database error has been
    // shown when SilentAbort leaves; bookings written so far stay.
    int run(const SampleDataSetup &setup, const ArticleHook &beforeArticle = {});

    // On after an odd number of booking attempts since the generator was made.
    bool reductionSwitch() const { return m_reduce; }

private:
    int bookArticle(const SampleDataSetup &setup, const Query &article, bool singlePieces);
    // InsertSampleBooking: one booking of the article and piece row; on every
    // second call a single piece is left out and larger quantities lose 2.
    bool insertSampleBooking(const SampleDataSetup &setup, const Query &article, const Query &piece,
                             double rental, double sale);

    Database &m_db;
    bool m_reduce = false;
};

} // namespace vk
