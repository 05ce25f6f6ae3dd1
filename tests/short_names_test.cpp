// The component matcher every host shares: the order of the entries offered
// never changes which one a component names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/shared/names/short_names.h"

namespace {

// Offers the entries in the order given; match carries what was learnt from one offer to the next.
// "(none)" lets a miss be compared as text like any hit.
std::string matched(const std::vector<std::string>& entries, const char* component,
                    bool shortForms) {
  platform::names::ComponentMatch match;
  platform::names::startMatch(match, component, shortForms);
  for (const std::string& entry : entries)
    platform::names::offerEntry(match, entry);
  std::string_view found;
  return platform::names::matchedEntry(match, found) ? std::string(found) : "(none)";
}

struct Case {
  std::vector<std::string> entries;
  const char* component;
  bool shortForms;
  const char* entry;
};

TEST(ShortNames, WhichEntryAComponentNamesInAnyOrder) {
  // An exact spelling beats one that differs in case; with none exact, "Spot.pet" beats
  // "spot.pet", since 'S' sorts before 's'. Both long names shorten to LONGFILE.NAM, eight
  // characters and then three, so neither is expected.
  const Case cases[] = {
      {{"spot.pet", "Spot.Pet", "SPOT.PET"}, "SPOT.PET", false, "SPOT.PET"},
      {{"spot.pet", "Spot.pet"}, "SPOT.PET", false, "Spot.pet"},
      {{"my-pet-dalmatian.dog"}, "MY-PET-D.DOG", true, "my-pet-dalmatian.dog"},
      {{"my-pet-dalmatian.dog"}, "MY-PET-D.DOG", false, "(none)"},
      {{"my-pet-d.dog", "my-pet-dalmatian.dog"}, "MY-PET-D.DOG", true, "my-pet-d.dog"},
      {{"longfilename1", "longfilename2"}, "LONGFILE.NAM", true, "(none)"},
      {{".", "..", ".hidden"}, ".", true, "(none)"},
      {{std::string(300, 'a'), "a"}, "A", true, "a"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> entries = c.entries;
    // next_permutation stops after the last order, so only a sorted start visits them all: three
    // entries give six orders.
    std::sort(entries.begin(), entries.end());
    do {
      EXPECT_EQ(matched(entries, c.component, c.shortForms), c.entry) << c.component;
    } while (std::next_permutation(entries.begin(), entries.end()));
  }
}

}  // namespace
