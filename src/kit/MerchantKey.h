#pragma once

#include <QString>

namespace bw::MerchantKey {

// Reduces a merchant text to a short upper-case key so that a shop's many printed forms group
// together (processor prefixes, store numbers, codes, phone numbers, domains, state codes).
QString normalize(const QString &merchant);

} // namespace bw::MerchantKey
