// The SMS PDU codec against PDUs worked out by hand from TS 23.040 and
// TS 23.038, round trips of every message type, and malformed PDUs.
#include <gtest/gtest.h>

#include "velkdev/pdu/sms_pdu.h"

namespace {

using namespace pdu;

Bytes hex(const std::string& h) { return FromHex(h).value(); }

// Decodes a PDU and returns the message as alternative T. The decoder's error text is printed if
// decoding fails. std::get throws std::bad_variant_access when the PDU decodes to another message
// type, and that fails the test. withSmsc says whether the bytes begin with a service-centre
// address part.
template <class T>
T decodeAs(const std::string& h, Direction d, bool withSmsc = true) {
    const Decoded r = Decode(hex(h), d, withSmsc);
    EXPECT_TRUE(r.message.has_value()) << r.error;
    return std::get<T>(*r.message);
}

// "hellohello" from a national number, time zone +2 h (8 quarters).
TEST(SmsPdu, DeliverWithServiceCentreDecodes) {
    const auto m = decodeAs<Deliver>("07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37",
                                     Direction::FromNetwork);
    ASSERT_TRUE(m.smsc.has_value());
    EXPECT_EQ(m.smsc->number, "+27381000015");
    EXPECT_EQ(m.originator.number, "27838890001");
    EXPECT_EQ(m.userData.coding, Coding::Gsm7);
    EXPECT_EQ(m.userData.text, u"hellohello");
    EXPECT_EQ(m.serviceCentreTime, (Timestamp{1999, 3, 29, 15, 16, 59, 8}));
    EXPECT_FALSE(m.moreMessages);
}

TEST(SmsPdu, SubmitEncodesToTheKnownPdu) {
    const std::string known = "0011000B916407281553F80000AA0AE8329BFD4697D9EC37";
    // This PDU carries an empty service-centre part, so smsc decodes as absent rather than as an
    // empty address.
    const auto m = decodeAs<Submit>(known, Direction::ToNetwork);
    EXPECT_FALSE(m.smsc.has_value());
    EXPECT_EQ(m.destination.number, "+46708251358");
    EXPECT_EQ(m.validity, Validity::Relative);
    EXPECT_EQ(m.relativeValidity, 0xAA);
    EXPECT_EQ(m.userData.text, u"hellohello");
    // Re-encoding the decoded message must give the same hex byte for byte. So decoding keeps
    // every field that Encode writes, the relative validity octet included.
    EXPECT_EQ(ToHex(Encode(m)), known);
    // The fixture is 24 octets. TpduLength leaves out the one-octet empty service-centre part,
    // which gives 23.
    EXPECT_EQ(TpduLength(hex(known)), 23u);
}

TEST(SmsPdu, SeptetsPackAcrossOctetBoundaries) {
    // Ten septets are 70 bits, which pack into ceil(70 / 8) = 9 octets, the 18 hex digits
    // expected.
    const Bytes septets = ToSeptets(u"hellohello").value();
    EXPECT_EQ(ToHex(PackSeptets(septets)), "E8329BFD4697D9EC37");
    // Eight septets fill seven octets exactly; one fill bit shifts them.
    const Bytes eight = ToSeptets(u"12345678").value();
    EXPECT_EQ(PackSeptets(eight).size(), 7u);
    // The second argument of PackSeptets and the third of UnpackSeptets are the fill-bit count.
    // Both sides must use the same count, or every septet comes back shifted by one bit.
    EXPECT_EQ(UnpackSeptets(PackSeptets(eight, 1), 8, 1).value(), eight);
    // Nine septets need 63 bits but seven octets hold only 56, so UnpackSeptets returns no value
    // instead of reading past the end.
    EXPECT_FALSE(UnpackSeptets(PackSeptets(eight), 9).has_value());
}

TEST(SmsPdu, ExtensionTableAndCharactersWithoutSevenBitForm) {
    // Each extension-table character costs two septets, an escape followed by its code, so three
    // characters give six septets.
    EXPECT_EQ(ToHex(ToSeptets(u"{€}").value()), "1B281B651B29");
    EXPECT_EQ(FromSeptets(hex("1B281B651B29")), u"{€}");
    // An escape septet with nothing after it is dropped, not turned into a character or a
    // substitute.
    EXPECT_EQ(FromSeptets(hex("411B")), u"A");  // a lone escape at the end
    // These four characters sit at septets 0 to 3. The mapping is a table lookup, not an offset
    // from the Unicode value.
    EXPECT_EQ(ToHex(ToSeptets(u"@£$¥").value()), "00010203");
    EXPECT_EQ(ToHex(ToSeptets(u"ÄÑ").value()), "5B5D");
    // A character with neither a basic nor an extension septet makes ToSeptets return no value at
    // all rather than a replacement. ê is Latin but is in neither table.
    EXPECT_FALSE(ToSeptets(u"中").has_value());
    EXPECT_FALSE(ToSeptets(u"ê").has_value());
}

TEST(SmsPdu, AlphanumericSenderAndNegativeTimeZone) {
    Deliver d;
    d.smsc = Address{"+8613800100500"};
    // The true flag marks the originator as alphanumeric, so the name is packed as 7-bit text
    // inside the address field rather than as digits.
    d.originator = Address{"Linkora", true};
    // A negative zone must come back as the same negative value, as the equality check on
    // serviceCentreTime below requires.
    d.serviceCentreTime = {2026, 12, 12, 17, 5, 9, -20};
    d.userData.text = u"Your code is 4711";
    const Bytes b = Encode(d);
    // 7 characters are 49 bits: 13 semi-octets, type D0.
    const std::string h = ToHex(b);
    EXPECT_NE(h.find("0DD0"), std::string::npos);
    EXPECT_NE(h.find("6221217150900A"), std::string::npos);  // 26-12-12 17:05:09, -5 h
    const auto back = decodeAs<Deliver>(h, Direction::FromNetwork);
    EXPECT_EQ(back.originator, d.originator);
    EXPECT_EQ(back.serviceCentreTime, d.serviceCentreTime);
    EXPECT_EQ(back.userData.text, d.userData.text);
}

// Each case encodes a SUBMIT with a concatenation header and decodes it again. The header must
// come back equal, including the width of its reference.
TEST(SmsPdu, ConcatenatedPartsRoundTrip) {
    struct Case {
        const char* name;
        Coding coding;
        std::u16string text;
        std::uint16_t reference;
    } cases[] = {
        {"7-bit, 8-bit reference", Coding::Gsm7, u"part one of three", 0x42},
        {"7-bit, 16-bit reference", Coding::Gsm7, u"second {part}", 0x1234},
        {"UCS-2, 8-bit reference", Coding::Ucs2, u"你好，世界", 7},
        {"UCS-2, 16-bit reference", Coding::Ucs2, u"Привет", 300},
    };
    for (const Case& c : cases) {
        Submit s;
        s.reference = 9;
        s.statusReportRequest = true;
        s.destination = Address{"+8613900000001"};
        s.userData.coding = c.coding;
        s.userData.text = c.text;
        // The last field is true exactly for references above 0xFF, which cannot fit one octet.
        // Here 0x1234 and 300 take the two-octet form, and 0x42 and 7 the one-octet form.
        s.userData.concat = Concat{c.reference, 3, 2, c.reference > 0xFF};
        const auto back = decodeAs<Submit>(ToHex(Encode(s)), Direction::ToNetwork);
        // Comparing the whole userData checks text, coding and header together. In 7-bit text,
        // wrong fill bits after the header would show up as garbled text.
        EXPECT_EQ(back.userData, s.userData) << c.name;
        EXPECT_TRUE(back.statusReportRequest) << c.name;
        EXPECT_EQ(back.destination, s.destination) << c.name;
    }
}

// 8-bit data travels as raw octets in data, not in text. The message class is carried in the data
// coding scheme, so both must survive the round trip.
TEST(SmsPdu, EightBitDataClassAndAbsoluteValidity) {
    Submit s;
    s.destination = Address{"1234"};
    s.validity = Validity::Absolute;
    s.absoluteValidity = {2027, 1, 2, 3, 4, 5, 36};
    s.userData.coding = Coding::Data8;
    // 0x00 and 0xFF are included so that no octet value is treated as a terminator or a filler.
    s.userData.data = {0x00, 0xFF, 0x7E};
    s.userData.messageClass = 1;
    const Bytes b = Encode(s);
    const auto back = decodeAs<Submit>(ToHex(b), Direction::ToNetwork);
    EXPECT_EQ(back.userData, s.userData);
    EXPECT_EQ(back.absoluteValidity, s.absoluteValidity);
    // A number without '+' is national and comes back without a prefix.
    EXPECT_EQ(back.destination.number, "1234");
    // Class 0 in the general data-coding group is 0x10; 0xF0 says the same.
    const auto flash = decodeAs<Deliver>("00040B917238880900F10010993092516195800AE8329BFD4697D9EC37",
                                         Direction::FromNetwork);
    EXPECT_EQ(flash.userData.messageClass, 0);
    // In the 0xF0 group the same octet also chooses the alphabet. Here it stays 7-bit, so the text
    // must still decode.
    const auto flashF = decodeAs<Deliver>("00040B917238880900F100F0993092516195800AE8329BFD4697D9EC37",
                                          Direction::FromNetwork);
    EXPECT_EQ(flashF.userData.messageClass, 0);
    EXPECT_EQ(flashF.userData.text, u"hellohello");
}

TEST(SmsPdu, StatusReportRoundTrip) {
    StatusReport r;
    r.smsc = Address{"+8613800100500"};
    r.reference = 0x7F;
    r.recipient = Address{"+8613900000001"};
    r.serviceCentreTime = {2026, 12, 12, 10, 0, 0, 32};
    // The discharge time is three seconds after the service-centre time, so a swap of the two
    // fields would fail the check below.
    r.dischargeTime = {2026, 12, 12, 10, 0, 3, 32};
    r.status = 0x00;
    const auto back = decodeAs<StatusReport>(ToHex(Encode(r)), Direction::FromNetwork);
    EXPECT_EQ(back.reference, 0x7F);
    EXPECT_EQ(back.recipient, r.recipient);
    EXPECT_EQ(back.dischargeTime, r.dischargeTime);
    EXPECT_EQ(back.status, 0);
    // Without the service-centre part, as a +CDS from a card that leaves it out.
    const auto bare = decodeAs<StatusReport>(ToHex(Encode(r, false)), Direction::FromNetwork, false);
    EXPECT_EQ(bare.reference, 0x7F);
}

TEST(SmsPdu, SplitKeepsEscapesAndLimits) {
    struct Case {
        const char* name;
        std::u16string text;
        std::size_t parts;
        std::size_t firstLength;  // characters in the first part
        Coding coding;
    } cases[] = {
        {"160 septets fit one", std::u16string(160, u'a'), 1, 160, Coding::Gsm7},
        {"161 septets take two", std::u16string(161, u'a'), 2, 153, Coding::Gsm7},
        {"an escape pair is not cut", std::u16string(152, u'a') + u"€" + u"b" + std::u16string(10, u'c'), 2, 152,
         Coding::Gsm7},
        {"70 UCS-2 units fit one", std::u16string(70, u'中'), 1, 70, Coding::Ucs2},
        {"71 UCS-2 units take two", std::u16string(71, u'中'), 2, 67, Coding::Ucs2},
    };
    for (const Case& c : cases) {
        // The second argument is the same in every case, so only the text decides the coding and
        // the number of parts.
        const auto parts = SplitText(c.text, 5);
        ASSERT_EQ(parts.size(), c.parts) << c.name;
        // A six-octet concatenation header costs 48 bits, which is seven septets with fill, so 153
        // septets are left per part. In UCS-2 it leaves 134 octets, which is 67 units. In the
        // escape case, 152 a's plus the two-septet € would need 154 septets, so the pair moves
        // whole into part two.
        EXPECT_EQ(parts[0].text.size(), c.firstLength) << c.name;
        EXPECT_EQ(parts[0].coding, c.coding) << c.name;
        std::u16string joined;
        for (const auto& p : parts) joined += p.text;
        // The joined parts must equal the input, so no character is lost or doubled at a cut.
        EXPECT_EQ(joined, c.text) << c.name;
        if (c.parts > 1) {
            // The total carried in the header of the last part must equal the number of parts
            // produced.
            EXPECT_EQ(parts.back().concat->total, c.parts) << c.name;
        }
    }
}

TEST(SmsPdu, MalformedPdusAreRefused) {
    struct Case {
        const char* name;
        const char* hex;
        Direction direction;
    } cases[] = {
        {"user data longer than the PDU", "0011000B916407281553F80000AA0FE8329BFD4697D9EC37", Direction::ToNetwork},
        {"7-bit length above 160", "0011000B916407281553F80000AAA1E8329BFD4697D9EC37", Direction::ToNetwork},
        {"service-centre length 12", "0C91000000000000000000000011000B916407281553F80000AA00", Direction::ToNetwork},
        {"address of 21 digits", "00110015916407281553F8FFFFFFFFFFFF0000AA00", Direction::ToNetwork},
        {"filler inside a number", "0011000B91640F281553F80000AA00", Direction::ToNetwork},
        {"header longer than the data", "0051000B916407281553F80000AA0306000300", Direction::ToNetwork},
        {"odd UCS-2 length", "0011000B916407281553F80008AA03004100", Direction::ToNetwork},
        {"compressed text", "0011000B916407281553F80020AA00", Direction::ToNetwork},
        {"month 13 in a time stamp", "00040B917238880900F10000993192516195800AE8329BFD4697D9EC37", Direction::FromNetwork},
        {"a DELIVER sent to the network", "00040B917238880900F10000993092516195800AE8329BFD4697D9EC37", Direction::ToNetwork},
        {"a SUBMIT from the network", "0011000B916407281553F80000AA0AE8329BFD4697D9EC37", Direction::FromNetwork},
        {"empty", "", Direction::ToNetwork},
    };
    // Each case only has to yield no message; the error text is not checked.
    for (const Case& c : cases) EXPECT_FALSE(Decode(hex(c.hex), c.direction).message.has_value()) << c.name;
    // FromHex refuses a non-hex digit and an odd number of digits.
    EXPECT_FALSE(FromHex("0G").has_value());
    EXPECT_FALSE(FromHex("123").has_value());
}

// Every cut of valid PDUs is refused without reading past the cut.
TEST(SmsPdu, EveryTruncationIsRefused) {
    // Absolute validity, UCS-2 and a two-octet reference header give this PDU many length-prefixed
    // fields for the cuts to fall inside.
    Submit s;
    s.destination = Address{"+8613900000001"};
    s.validity = Validity::Absolute;
    s.userData.coding = Coding::Ucs2;
    s.userData.text = u"截断";
    s.userData.concat = Concat{0x1234, 2, 1, true};
    StatusReport r;
    r.recipient = Address{"Linkora", true};
    const std::pair<Bytes, Direction> valid[] = {
        {Encode(s), Direction::ToNetwork},
        {hex("07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37"), Direction::FromNetwork},
        {Encode(r), Direction::FromNetwork},
    };
    for (const auto& [pdu, direction] : valid) {
        // Each full PDU must decode first, so a refused prefix fails because of the cut and not
        // because of a bad fixture.
        ASSERT_TRUE(Decode(pdu, direction).message.has_value());
        // n runs from 0 to size - 1, so every proper prefix is tried, the empty one included.
        for (std::size_t n = 0; n < pdu.size(); ++n) {
            const Bytes cut(pdu.begin(), pdu.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_FALSE(Decode(cut, direction).message.has_value()) << "cut at " << n;
        }
    }
}

}  // namespace
