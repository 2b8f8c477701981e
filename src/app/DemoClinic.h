#pragma once

#include <QDate>

class Database;

// A realistic sample clinic: doctors, charge items, patients with Chinese names
// and their pinyin initials, bills with lines, advance payments, appointments,
// laboratories and denture orders, terminology. Used by --demo and the benchmarks.
namespace DemoClinic {

struct Options {
    int patients = 300;     // up to 1,000,000
    bool activity = true;   // bills, advances, appointments, orders for the patients
    unsigned seed = 20261214;
    QDate today = QDate::currentDate();
};

struct Counts {
    int doctors = 0, patients = 0, bills = 0, lines = 0, advances = 0, appointments = 0, orders = 0;
};

// Adds the sample rows in one transaction. Throws DbError.
Counts generate(Database &db, const Options &options);

// A random Chinese full name from common surnames and given-name characters.
QString randomName(unsigned &state);

} // namespace DemoClinic
