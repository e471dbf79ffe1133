// The service's one search across a business.
import { http, requireSuccess, seg, withQuery } from '@/core/api';
import { isObject } from '@/core/lib/reply';
import type { SearchHit, SearchKind } from './commands';

const KINDS: ReadonlySet<string> = new Set<SearchKind>(['client', 'invoice', 'quote', 'employee', 'project', 'task']);

function readHit(value: unknown): SearchHit | null {
  if (!isObject(value) || typeof value.kind !== 'string' || !KINDS.has(value.kind) || typeof value.id !== 'number') return null;
  return {
    kind: value.kind as SearchKind,
    id: value.id,
    title: typeof value.title === 'string' ? value.title : '',
    subtitle: typeof value.subtitle === 'string' ? value.subtitle : '',
  };
}

export const searchApi = {
  /** Records of the business matching `query`, a few of each kind the member may read. */
  async find(portfolioId: string | number, query: string, signal?: AbortSignal): Promise<SearchHit[]> {
    const reply = requireSuccess(
      await http.request(withQuery(`/portfolios/${seg(portfolioId)}/search`, { q: query }), { signal }),
      'Search failed',
    );
    const data = isObject(reply) && isObject(reply.data) ? reply.data : {};
    const results = Array.isArray(data.results) ? data.results : [];
    return results.map(readHit).filter((hit): hit is SearchHit => hit !== null);
  },
};
