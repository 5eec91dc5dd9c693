/*
 * Exercises zor::vector through gtest. Bounds-checked access is tested in its const and non-const
 * forms, and oversize requests must throw length errors. The editing operations run as one
 * sequence, so each step relies on the contents left by the one before it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "zor/vector.h"

namespace {

struct Item {
    int kind;
    long long id;
};

TEST(Vector, SubscriptIsCheckedInEveryForm) {
    zor::vector<long long> v;
    v.push_back(1);
    v.push_back(2);
    const zor::vector<long long>& cv = v;
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(cv.at(0), 1);
    // Index 2 is one past the last element. size_t(-1) wraps to the largest size_t value. Both
    // must throw from all four access forms.
    for (size_t bad : {size_t(2), size_t(-1)}) {
        try {
            (void)v[bad];
            FAIL() << "no throw";
        } catch (const std::out_of_range& e) {
            // The exact message is checked, so the text thrown by operator[] must stay as it is.
            EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
        }
        EXPECT_THROW((void)cv[bad], std::out_of_range);
        EXPECT_THROW((void)v.at(bad), std::out_of_range);
        EXPECT_THROW((void)cv.at(bad), std::out_of_range);
    }
}

TEST(Vector, TooLongRequestsThrowLengthError) {
    zor::vector<Item> v;
    try {
        v.reserve(v.max_size() + 1);
        FAIL() << "no throw";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "vector<T> too long");
    }
    EXPECT_THROW(v.resize(v.max_size() + 1), std::length_error);
    EXPECT_THROW(v.assign(v.max_size() + 1, Item{}), std::length_error);
    v.push_back(Item{1, 2});
    // With one element already present, inserting max_size() more would need max_size() + 1
    // elements.
    EXPECT_THROW(v.insert(v.begin(), v.max_size(), Item{}), std::length_error);
    // The failed insert leaves the vector as it was, still holding its one element.
    EXPECT_EQ(v.size(), 1u);
}

TEST(Vector, EditingOperations) {
    zor::vector<long long> v;
    // pop_back on an empty vector must leave it empty without failing.
    v.pop_back();
    EXPECT_TRUE(v.empty());
    v.resize(3);
    EXPECT_EQ(v.size(), 3u);
    // New elements are value-initialised, so a long long starts at 0.
    EXPECT_EQ(v[2], 0);
    // Growing from 3 to 5 appends two copies of 7.
    v.resize(5, 7);
    EXPECT_EQ(v.back(), 7);
    v.resize(1);
    EXPECT_EQ(v.size(), 1u);
    v.assign(0, 9);
    EXPECT_TRUE(v.empty());
    const long long raw[] = {1, 2, 3, 4};
    v.assign(raw, raw + 4);
    EXPECT_EQ(v.front(), 1);
    // Inserting at index 1 of {1,2,3,4} gives {1,10,2,3,4}, and the returned iterator points at
    // the new 10.
    auto it = v.insert(v.begin() + 1, 10);
    EXPECT_EQ(*it, 10);
    // Two 5s go at the end, giving {1,10,2,3,4,5,5}.
    v.insert(v.end(), 2, 5);
    EXPECT_EQ(v.size(), 7u);
    zor::vector<long long> copy;
    // The casts to const select the const_iterator overload of assign.
    copy.assign(static_cast<const zor::vector<long long>&>(v).begin(),
                static_cast<const zor::vector<long long>&>(v).end());
    EXPECT_EQ(copy.size(), 7u);
    auto after = v.erase(v.begin());
    // erase returns the element that followed the removed one, here 10.
    EXPECT_EQ(*after, 10);
    auto end = v.erase(v.begin(), v.end());
    EXPECT_TRUE(v.empty());
    EXPECT_TRUE(end == v.end());
    EXPECT_EQ(copy[6], 5);
    long long sum = 0;
    for (auto r = copy.rbegin(); r != copy.rend(); ++r) sum += *r;
    // Reverse iteration visits all seven elements: 1+10+2+3+4+5+5 = 30.
    EXPECT_EQ(sum, 1 + 10 + 2 + 3 + 4 + 5 + 5);
    // Moving takes the elements over, in construction and in assignment.
    zor::vector<long long> taken(std::move(copy));
    EXPECT_EQ(taken.size(), 7u);
    EXPECT_TRUE(copy.empty());
    copy = std::move(taken);
    EXPECT_EQ(copy[6], 5);
    EXPECT_TRUE(taken.empty());
}

}  // namespace
