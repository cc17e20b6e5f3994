// A stack of three disks seen from the side: the icon beside every class name.
export function CollectionIcon({ class: className }: { class: string }) {
  return (
    <svg class={className} viewBox="0 0 24 24" fill="none" aria-hidden="true">
      <g stroke="currentColor" stroke-width="1.85" stroke-linecap="round" stroke-linejoin="round">
        <ellipse cx="12" cy="5.7" rx="6.6" ry="2.3" />
        <path d="M5.4 5.7v3.7c0 1.2 2.95 2.3 6.6 2.3s6.6-1.1 6.6-2.3V5.7" />
        <path d="M5.4 9.4v3.7c0 1.2 2.95 2.3 6.6 2.3s6.6-1.1 6.6-2.3V9.4" />
        <path d="M5.4 13.1v3.7c0 1.2 2.95 2.3 6.6 2.3s6.6-1.1 6.6-2.3v-3.7" />
      </g>
    </svg>
  );
}
