// The board's view and filters, kept per portfolio. An address naming a view or a project (as
// the project details view sends it) takes the place of the stored ones.
import { useEffect, useState } from 'react';
import { useSearchParams } from 'react-router';
import { DEFAULT_PREFS, prefsKey, readPrefs, type BoardPrefs } from './taskRules';

function load(key: string, search: URLSearchParams): BoardPrefs {
  let stored: string | null = null;
  try {
    stored = localStorage.getItem(key);
  } catch {
    stored = null;
  }
  const prefs = readPrefs(stored);
  const view = search.get('view');
  if (view === 'list' || view === 'board' || view === 'calendar') prefs.activeView = view;
  const project = search.get('project');
  if (project) prefs.projectFilter = project;
  return prefs;
}

export function useBoardPrefs(portfolioId: unknown) {
  const key = prefsKey(portfolioId);
  const [search] = useSearchParams();
  const [state, setState] = useState<{ key: string; prefs: BoardPrefs }>(() => ({ key, prefs: load(key, search) }));
  useEffect(() => {
    if (state.key !== key) setState({ key, prefs: load(key, search) });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  useEffect(() => {
    if (state.key !== key) return;
    try {
      localStorage.setItem(key, JSON.stringify(state.prefs));
    } catch {
      // storage unavailable: preferences last for this visit only
    }
  }, [state, key]);
  const prefs = state.key === key ? state.prefs : DEFAULT_PREFS;
  const update = (patch: Partial<BoardPrefs>) => setState((s) => ({ key: s.key, prefs: { ...s.prefs, ...patch } }));
  return [prefs, update] as const;
}
