#include "tools/assets/phf.h"

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>

namespace velmo_quillanthorpe::assets {
namespace {

// Average keys per bucket.
constexpr std::size_t kBucketSize = 5;

std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::optional<PhfLayout> try_layout(const std::vector<std::string>& keys, std::uint64_t hash_key) {
  const std::size_t slots = keys.size();
  const std::size_t buckets = (slots + kBucketSize - 1) / kBucketSize;
  std::vector<PhfHashes> hashes;
  std::vector<std::vector<std::size_t>> members(buckets);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    hashes.push_back(phf_hash(hash_key, keys[i]));
    members[hashes.back().g % buckets].push_back(i);
  }
  std::vector<std::size_t> order(buckets);
  for (std::size_t b = 0; b < buckets; ++b) order[b] = b;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return members[a].size() > members[b].size();
  });

  PhfLayout layout{hash_key, std::vector<Displacement>(buckets), {}};
  std::vector<std::optional<std::size_t>> placed(slots);
  // try_stamp[s] == stamp marks slot s as taken by the pair being tried.
  std::vector<std::uint64_t> try_stamp(slots, 0);
  std::uint64_t stamp = 0;
  std::vector<std::uint32_t> tried_slots;
  const auto n = static_cast<std::uint32_t>(slots);
  for (std::size_t bucket : order) {
    bool found = false;
    for (std::uint32_t d1 = 0; d1 < n && !found; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !found; ++d2) {
        ++stamp;
        tried_slots.clear();
        const Displacement pair{d1, d2};
        found = true;
        for (std::size_t key : members[bucket]) {
          const std::uint32_t slot = phf_slot(hashes[key], pair, n);
          if (placed[slot] || try_stamp[slot] == stamp) {
            found = false;
            break;
          }
          try_stamp[slot] = stamp;
          tried_slots.push_back(slot);
        }
        if (!found) continue;
        layout.displacements[bucket] = pair;
        for (std::size_t i = 0; i < tried_slots.size(); ++i) {
          placed[tried_slots[i]] = members[bucket][i];
        }
      }
    }
    if (!found) return std::nullopt;
  }
  for (const auto& key : placed) layout.slot_keys.push_back(*key);
  return layout;
}

}  // namespace

PhfLayout build_phf(const std::vector<std::string>& keys) {
  if (std::set<std::string>(keys.begin(), keys.end()).size() != keys.size()) {
    throw std::invalid_argument("duplicate keys");
  }
  std::uint64_t state = 0x7655f1a0c3d2e4b1ULL;
  for (;;) {
    if (auto layout = try_layout(keys, splitmix64(state))) return *layout;
  }
}

}  // namespace velmo_quillanthorpe::assets
