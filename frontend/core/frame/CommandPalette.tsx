import { useEffect, useId, useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import { useAuth } from '@/core/auth/AuthState';
import { Dialog } from '@/core/ui';
import { hitCommand, matchCommands, staticCommands, type Command } from './commands';
import { canSeeAdmin } from './navModel';
import { searchApi } from './searchApi';

// Typing pauses this long before the service is asked; shorter queries search only the views.
const SEARCH_DELAY_MS = 200;
const MIN_SEARCH_LENGTH = 2;

interface FoundRecords {
  query: string;
  commands: Command[];
  error: string;
}

/** Finds the business's records for the query, a moment after typing stops. */
function useRecordSearch(portfolioId: number | string | undefined, query: string): FoundRecords {
  const [found, setFound] = useState<FoundRecords>({ query: '', commands: [], error: '' });
  useEffect(() => {
    const trimmed = query.trim();
    if (!portfolioId || trimmed.length < MIN_SEARCH_LENGTH) return;
    const abort = new AbortController();
    const timer = window.setTimeout(() => {
      searchApi
        .find(portfolioId, trimmed, abort.signal)
        .then((hits) => setFound({ query: trimmed, commands: hits.map(hitCommand), error: '' }))
        .catch((error: unknown) => {
          if (abort.signal.aborted) return;
          setFound({ query: trimmed, commands: [], error: error instanceof Error ? error.message : 'Search failed' });
        });
    }, SEARCH_DELAY_MS);
    return () => {
      abort.abort();
      window.clearTimeout(timer);
    };
  }, [portfolioId, query]);
  return found.query === query.trim() ? found : { query: '', commands: [], error: '' };
}

/** Ctrl+K: go to any view, start a quick action, or open a record the search finds. */
export function CommandPalette({
  open,
  initialQuery = '',
  onOpenChange,
}: {
  open: boolean;
  initialQuery?: string;
  onOpenChange: (open: boolean) => void;
}) {
  const { user, currentPortfolio } = useAuth();
  const navigate = useNavigate();
  const [query, setQuery] = useState(initialQuery);
  const [active, setActive] = useState(0);
  const listId = useId();
  const commands = useMemo(() => staticCommands({ showAdmin: canSeeAdmin(user?.global_role) }), [user?.global_role]);
  const records = useRecordSearch(currentPortfolio?.id, query);
  const options = useMemo(() => [...matchCommands(commands, query), ...records.commands], [commands, query, records]);
  const searching = query.trim().length >= MIN_SEARCH_LENGTH && records.query !== query.trim();
  const current = Math.min(active, Math.max(options.length - 1, 0));

  const close = (next: boolean) => {
    if (!next) {
      setQuery('');
      setActive(0);
    }
    onOpenChange(next);
  };
  const run = (command: Command | undefined) => {
    if (!command) return;
    close(false);
    navigate(command.to);
  };
  const onKeyDown = (event: React.KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown') setActive((current + 1) % Math.max(options.length, 1));
    else if (event.key === 'ArrowUp') setActive((current - 1 + options.length) % Math.max(options.length, 1));
    else if (event.key === 'Enter') run(options[current]);
    else return;
    event.preventDefault();
  };
  useEffect(() => {
    document.getElementById(`${listId}-${current}`)?.scrollIntoView({ block: 'nearest' });
  }, [current, listId]);

  let section = '';
  return (
    <Dialog open={open} onOpenChange={close} title="Go to or search" className="max-w-xl p-4">
      <input
        autoFocus
        role="combobox"
        aria-expanded="true"
        aria-controls={listId}
        aria-activedescendant={options.length ? `${listId}-${current}` : undefined}
        aria-label="Go to a view, start an action or search records"
        placeholder="Type a view, an action, a name, number or e-mail…"
        className="w-full rounded-md border border-input bg-background px-3 py-2 text-sm"
        value={query}
        onChange={(event) => {
          setQuery(event.target.value);
          setActive(0);
        }}
        onKeyDown={onKeyDown}
      />
      <ul id={listId} role="listbox" aria-label="Results" className="mt-3 max-h-80 overflow-y-auto">
        {options.map((command, index) => {
          const heading = command.section !== section ? command.section : '';
          section = command.section;
          return (
            <li key={command.id} role="presentation">
              {heading ? (
                <p className="px-2 pb-1 pt-2 text-xs font-semibold uppercase text-muted-foreground" aria-hidden="true">
                  {heading}
                </p>
              ) : null}
              <div
                id={`${listId}-${index}`}
                role="option"
                aria-selected={index === current}
                tabIndex={-1}
                className={`flex cursor-pointer items-center justify-between gap-3 rounded-sm px-2 py-1.5 text-sm ${
                  index === current ? 'bg-muted' : ''
                }`}
                onMouseMove={() => setActive(index)}
                onClick={() => run(command)}
              >
                <span className="truncate">{command.label}</span>
                {command.hint ? <span className="truncate text-xs text-muted-foreground">{command.hint}</span> : null}
              </div>
            </li>
          );
        })}
      </ul>
      <p className="mt-2 text-xs text-muted-foreground" role="status">
        {records.error
          ? `Search failed: ${records.error}`
          : searching
            ? 'Searching…'
            : options.length === 0
              ? 'Nothing matches.'
              : `${options.length} result${options.length === 1 ? '' : 's'}`}
      </p>
    </Dialog>
  );
}
