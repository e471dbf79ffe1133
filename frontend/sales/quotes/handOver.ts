// The success text a creation hands to the quote list through the navigation state.
export interface ListHandOver {
  quoteSuccess: string;
}

export function listHandOver(text: string): ListHandOver {
  return { quoteSuccess: text };
}

export function readHandOver(state: unknown): string | null {
  if (typeof state !== 'object' || state === null) return null;
  const text = (state as Partial<ListHandOver>).quoteSuccess;
  return typeof text === 'string' && text !== '' ? text : null;
}
