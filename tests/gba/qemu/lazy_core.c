/* A core that does as little as its contract lets it, at random: the pixels
 * owed to the last run, as many as fit, then none to a few of the words, and
 * back, so that the C's own ways through a span (word by word, and the rest
 * of a step the core left) are taken as the real cores never take them. */

#include "pixpack_unpack.h"

uint32_t core_random(void); /* differential.c's, seeded per case */

static void fill(uint16_t *d, size_t n, uint16_t colour)
{
    while (n--)
        *d++ = colour;
}

void pixpack_bulk(struct pixpack_cursor *c)
{
    uint16_t *d = c->d;
    const uint16_t *p = c->p;
    size_t room = (size_t)(c->dend - d), n = c->run < room ? c->run : room;
    fill(d, n, (uint16_t)c->colour);
    d += n;
    c->run -= (uint32_t)n;
    for (uint32_t words = core_random() % 4; words && d != c->dend && p != c->pend; --words) {
        if (!(*p & 0x8000)) {
            *d++ = *p++;
            continue;
        }
        if (p + 1 == c->pend || (p[1] & 0x8000))
            break;
        n = *p & 0x7FFFu;
        room = (size_t)(c->dend - d);
        if (n > room) {
            c->run = (uint32_t)(n - room);
            c->colour = p[1];
            n = room;
        }
        fill(d, n, p[1]);
        d += n;
        p += 2;
    }
    c->d = d;
    c->p = p;
}
