/*
 * Gives the monitor's value records their equality and their debug text. Comparing two state maps
 * rests on the field-by-field comparison of states, so a difference in a single field makes the
 * maps unequal. The text operators nest: a device or state record writes its id pair through that
 * pair's own operator.
 */
#include "brelrecords.h"

// Covers all the fields of the record. A field added to the struct must be added here too, or a
// change in it alone would leave two states, and the maps holding them, equal.
bool CbrelState::operator==(const CbrelState& other) const {
    return online == other.online && vidpid == other.vidpid && modelName == other.modelName &&
           instanceId == other.instanceId && queueName == other.queueName && pex == other.pex &&
           pa == other.pa && tonerPercent == other.tonerPercent &&
           drumPercent == other.drumPercent && peGuZhangSource == other.peGuZhangSource;
}

bool statesEqual(const CbrelStateMap& a, const CbrelStateMap& b) {
    // The walk below tests only the left iterator for its end, so equal sizes are what keep the
    // right one from running past its own.
    if (a.size() != b.size()) {
        return false;
    }
    for (auto left = a.cbegin(), right = b.cbegin(); left != a.cend(); ++left, ++right) {
        // Both maps iterate in ascending key order, so equal maps line up pair by pair, and the
        // first mismatch settles the answer without any lookup.
        if (left.key() != right.key() || left.value() != right.value()) {
            return false;
        }
    }
    return true;
}

QDebug operator<<(QDebug stream, const CbrelVIDPID& value) {
    stream.nospace() << "CbrelVIDPID(" << value.vid << "," << value.pid << ")";
    return stream;
}

QDebug operator<<(QDebug stream, const CbrelUsbDevKnInfo& value) {
    // The known-model pointer is left out of the text, so two records that differ only in it read
    // the same.
    stream.nospace() << "CbrelUsbDevKnInfo(" << value.vidpid << "," << value.instanceId << ")";
    return stream;
}

QDebug operator<<(QDebug stream, const CbrelJetMem& value) {
    stream.nospace() << "CbrelJetMem(" << value.valid << "," << value.MDL << "," << value.EX << ","
                     << value.ROMVER << "," << value.SN << ","
                     << "job_printed_count=" << uint(value.job_printed_count) << ","
                     << "inprintjob=" << uint(value.inprintjob) << ","
                     << "status_bytes=";
    // The bytes come out in decimal with slashes between them: 0x00, 0x10, 0xFF reads as 0/16/255.
    for (int i = 0; i < CbrelJetMem::kStatusByteCount; ++i) {
        if (i != 0) {
            stream << "/";
        }
        stream << uint(value.status_bytes[i]);
    }
    stream << ","
           << "AllPrintCount=" << uint(value.AllPrintCount) << ","
           << "crum_status=" << uint(value.crum_status) << ","
           << "crum_t_percent=" << uint(value.crum_t_percent) << ","
           << "crum_d_percent=" << uint(value.crum_d_percent) << ","
           << "brelPXG=" << int(value.brelPXG) << ","
           << "brelTLL=" << int(value.brelTLL) << ","
           << "brelIGNORENODRUM=" << value.brelIGNORENODRUM << ")";
    return stream;
}

QDebug operator<<(QDebug stream, const CbrelState& value) {
    // The status word appears twice, signed decimal and then hexadecimal, because bit 31 makes the
    // decimal form hard to read: 0x80000000 gives "pex=-2147483648=0x80000000".
    stream.nospace() << "CbrelState(" << value.online << "," << value.vidpid << ","
                     << value.modelName << "," << value.instanceId << "," << value.queueName << ","
                     << "pex=" << int(value.pex) << "="
                     << QString::asprintf("0x%x", static_cast<unsigned>(value.pex)) << ","
                     << "pa=" << int(value.pa) << ","
                     << "tonerPercent=" << int(value.tonerPercent) << ","
                     << "drumPercent=" << int(value.drumPercent) << ","
                     << "peGuZhangSource=" << int(value.peGuZhangSource) << ")";
    return stream;
}
