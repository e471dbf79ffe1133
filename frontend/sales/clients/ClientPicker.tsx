import { useMemo, useState } from 'react';
import { Check, ChevronsUpDown } from 'lucide-react';
import { useAuth } from '@/core/auth/AuthState';
import { useEntity } from '@/core/lib/useEntity';
import { Button, Input } from '@/core/ui';
import { Popover, PopoverContent, PopoverTrigger } from '@/core/ui/Popover';
import { clientsApi } from './api';
import { clientLabel, type Client } from './clientRules';

/** A searchable chooser over the current portfolio's clients; reports the chosen id as text. */
export default function ClientPicker({
  value,
  onChange,
  placeholder = 'Search clients…',
  labelField,
  label,
}: {
  value: string | undefined;
  onChange: (id: string) => void;
  placeholder?: string;
  labelField?: keyof Client;
  /** The chooser's accessible name (a combobox is not named by its shown text). */
  label?: string;
}) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  // A failed load leaves an empty list: the picker then offers nothing to choose.
  const loaded = useEntity(
    portfolioId === undefined ? null : ['clients', portfolioId],
    portfolioId === undefined ? null : () => clientsApi.list(portfolioId),
  );
  const clients = useMemo(() => loaded.data ?? [], [loaded.data]);
  const loading = loaded.loading;
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');

  const selected = clients.find((client) => String(client.id) === value);
  const matches = useMemo(() => {
    const needle = query.trim().toLowerCase();
    return clients.filter((client) => clientLabel(client, labelField).toLowerCase().includes(needle));
  }, [clients, query, labelField]);

  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button
          variant="outline"
          role="combobox"
          aria-expanded={open}
          aria-label={label}
          className="w-full justify-between font-normal"
        >
          <span className="truncate">{loading ? 'Loading…' : selected ? clientLabel(selected, labelField) : placeholder}</span>
          <ChevronsUpDown className="h-4 w-4 opacity-50" aria-hidden="true" />
        </Button>
      </PopoverTrigger>
      <PopoverContent className="w-80">
        <p className="px-1 pb-2 text-xs font-semibold text-muted-foreground">Clients</p>
        <Input
          autoFocus
          placeholder="Type a client name or email…"
          value={query}
          onChange={(event) => setQuery(event.target.value)}
        />
        <ul role="listbox" className="mt-2 max-h-64 overflow-y-auto">
          {loading ? <li className="px-2 py-2 text-sm text-muted-foreground">Loading…</li> : null}
          {!loading && matches.length === 0 ? (
            <li className="px-2 py-2 text-sm text-muted-foreground">No clients found.</li>
          ) : null}
          {matches.map((client) => {
            const isSelected = String(client.id) === value;
            return (
              <li key={client.id} role="option" aria-selected={isSelected}>
                <button
                  type="button"
                  className="flex w-full items-start gap-2 rounded-sm px-2 py-1.5 text-left text-sm hover:bg-muted"
                  onClick={() => {
                    onChange(String(client.id));
                    setOpen(false);
                  }}
                >
                  <Check className={`mt-0.5 h-4 w-4 ${isSelected ? 'opacity-100' : 'opacity-0'}`} aria-hidden="true" />
                  <span>
                    <span className="block">{clientLabel(client, labelField)}</span>
                    {client.email ? <span className="block text-xs text-muted-foreground">{client.email}</span> : null}
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      </PopoverContent>
    </Popover>
  );
}
