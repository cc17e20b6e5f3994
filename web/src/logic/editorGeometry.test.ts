import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { MAX_SPACE_PX, PAD_PX, type FrameMetrics, areaTop, isScaled, scrollTopFor, spaceHeight, topLineAt, visibleLines } from "./editorGeometry";

// Frames from a few lines to far more than a browser can draw in one element.
const frameArb: fc.Arbitrary<FrameMetrics> = fc.record({
  lines: fc.integer({ min: 1, max: 20_000_000 }),
  lineHeight: fc.double({ min: 10, max: 30, noNaN: true }),
  viewHeight: fc.integer({ min: 100, max: 2000 }),
});

describe("editor geometry", () => {
  it("draws the line at the top of the view at the top of the view, at every scroll position", () => {
    fc.assert(
      fc.property(frameArb, fc.double({ min: 0, max: 1, noNaN: true }), fc.integer({ min: 0, max: 400 }), (frame, part, before) => {
        const scrollTop = part * Math.max(0, spaceHeight(frame) - frame.viewHeight);
        const top = topLineAt(frame, scrollTop);
        const first = Math.max(0, Math.floor(top) - before);
        // Where that line stands in the space, with the text area holding the lines from `first` on.
        const drawnAt = areaTop(frame, first, scrollTop) + (top - first) * frame.lineHeight;
        expect(drawnAt).toBeCloseTo(scrollTop + PAD_PX, 3);
      }),
    );
  });

  it("reaches the last line at the end of the scroll range, and maps scroll positions back and forth", () => {
    fc.assert(
      fc.property(frameArb, fc.double({ min: 0, max: 1, noNaN: true }), (frame, part) => {
        const end = Math.max(0, spaceHeight(frame) - frame.viewHeight);
        expect(topLineAt(frame, end)).toBeCloseTo(Math.max(0, frame.lines - visibleLines(frame)), 3);
        expect(scrollTopFor(frame, topLineAt(frame, part * end))).toBeCloseTo(part * end, 3);
      }),
    );
  });

  it.each([
    [{ lines: 1000, lineHeight: 15, viewHeight: 460 }, false, 2 * PAD_PX + 15_000],
    [{ lines: 2_000_000, lineHeight: 15, viewHeight: 460 }, true, 2 * PAD_PX + MAX_SPACE_PX],
  ])("scales only a space taller than the limit: %j", (frame, scaled, height) => {
    expect(isScaled(frame)).toBe(scaled);
    expect(spaceHeight(frame)).toBe(height);
  });

  it("scrolls an unscaled text a line height per line, its text area standing at its first line", () => {
    const frame = { lines: 1000, lineHeight: 15, viewHeight: 460 };
    expect(topLineAt(frame, 150)).toBeCloseTo(10, 9);
    expect(areaTop(frame, 7, 150)).toBe(PAD_PX + 7 * 15);
  });
});
