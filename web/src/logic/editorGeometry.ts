// Where the lines of a windowed editor stand: a frame of `viewHeight` pixels scrolls over a space as tall
// as the whole text, padded above and below. Browsers cap an element's height near 33 million pixels, so
// above a limit the space is scaled down: the scroll range then still spans every line that can stand at
// the top of the view, and the text area is moved to keep the lines under the view.

export const PAD_PX = 11;
export const MAX_SPACE_PX = 16_000_000;

export interface FrameMetrics {
  lines: number;
  lineHeight: number;
  viewHeight: number;
}

export function visibleLines(frame: FrameMetrics): number {
  return Math.max(1, (frame.viewHeight - 2 * PAD_PX) / frame.lineHeight);
}

export function isScaled(frame: FrameMetrics): boolean {
  return frame.lines * frame.lineHeight > MAX_SPACE_PX;
}

export function spaceHeight(frame: FrameMetrics): number {
  return 2 * PAD_PX + Math.min(frame.lines * frame.lineHeight, MAX_SPACE_PX);
}

const scrollRange = (frame: FrameMetrics) => Math.max(0, spaceHeight(frame) - frame.viewHeight);
const topLineRange = (frame: FrameMetrics) => Math.max(0, frame.lines - visibleLines(frame));

// The (fractional) line at the top of the view at a scroll position, and back.
export function topLineAt(frame: FrameMetrics, scrollTop: number): number {
  const range = scrollRange(frame);
  return range > 0 ? (scrollTop / range) * topLineRange(frame) : 0;
}

export function scrollTopFor(frame: FrameMetrics, topLine: number): number {
  const range = topLineRange(frame);
  return range > 0 ? (topLine / range) * scrollRange(frame) : 0;
}

// The text area's top in the space when it holds the lines from `firstLine` on.
export function areaTop(frame: FrameMetrics, firstLine: number, scrollTop: number): number {
  const shift = isScaled(frame) ? scrollTop - topLineAt(frame, scrollTop) * frame.lineHeight : 0;
  return PAD_PX + firstLine * frame.lineHeight + shift;
}
