/** Which category tab a document's `policy_type` lands in; every document lands in exactly one. */
import { POLICY_TYPES } from '../shared/documentTypes';

export type DocumentCategory = 'policy' | 'handbook' | 'procedure' | 'notice' | 'other';

/** Letters about one person's employment are notices to that person. */
const EMPLOYMENT_LETTERS = new Set([
  'warning letter',
  'termination letter',
  'employment letter',
  'offer letter',
  'promotion letter',
  'reference letter',
  'resignation acceptance',
  'probation completion',
]);

/** Policy templates carry their generation key ("code_of_conduct") as their type. */
const POLICY_TEMPLATE_TYPES = new Set(POLICY_TYPES.map(([key]) => key.replace(/_/g, ' ')));

const SINGULAR: Record<string, DocumentCategory> = {
  policy: 'policy',
  policies: 'policy',
  handbook: 'handbook',
  handbooks: 'handbook',
  procedure: 'procedure',
  procedures: 'procedure',
  notice: 'notice',
  notices: 'notice',
};

export function documentCategory(policyType: unknown): DocumentCategory {
  const words = String(policyType ?? '')
    .toLowerCase()
    .split(/[\s_-]+/)
    .filter(Boolean);
  const phrase = words.join(' ');
  if (EMPLOYMENT_LETTERS.has(phrase)) return 'notice';
  if (POLICY_TEMPLATE_TYPES.has(phrase)) return 'policy';
  for (const word of words) {
    const category = SINGULAR[word];
    if (category) return category;
  }
  return 'other';
}
