import { useMemo } from 'react';
import { cleanHtml } from './sanitize';

/** A document body shown read-only, cleaned first; `empty` when it holds nothing. */
export default function SafeHtml({ html, empty, className }: { html: unknown; empty: string; className?: string }) {
  const clean = useMemo(() => cleanHtml(html), [html]);
  if (!clean.trim()) return <p className={className}>{empty}</p>;
  // Cleaned by the allowlist above.
  return <div className={`hr-document ${className ?? ''}`} dangerouslySetInnerHTML={{ __html: clean }} />;
}
