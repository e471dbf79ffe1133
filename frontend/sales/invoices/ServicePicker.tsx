import { useMemo, useState } from 'react';
import { Link2, Unlink } from 'lucide-react';
import { Button, Input } from '@/core/ui';
import { Popover, PopoverClose, PopoverContent, PopoverTrigger } from '@/core/ui/Popover';
import type { CatalogueEntry } from '@/sales/catalogue/catalogueRules';
import { formatMoney } from '@/core/lib/money';

/** Links a line to a catalogue service (name and price copied in) or unlinks it (both kept). */
export default function ServicePicker({
  entries,
  loading,
  serviceId,
  label,
  onOpen,
  onLink,
  onUnlink,
}: {
  entries: CatalogueEntry[];
  loading: boolean;
  serviceId: number | null | undefined;
  /** The accessible name of the trigger ("Choose service for item 1"). */
  label: string;
  onOpen: () => void;
  onLink: (entry: CatalogueEntry) => void;
  onUnlink: () => void;
}) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const matches = useMemo(() => {
    const needle = query.trim().toLowerCase();
    // Archived entries are kept for the documents that used them, never offered for new lines.
    return entries.filter(
      (entry) => entry.is_active && (entry.name.toLowerCase().includes(needle) || entry.sku.toLowerCase().includes(needle)),
    );
  }, [entries, query]);
  const linked = serviceId !== null && serviceId !== undefined;

  return (
    <Popover
      open={open}
      onOpenChange={(next) => {
        setOpen(next);
        if (next) onOpen();
      }}
    >
      <PopoverTrigger asChild>
        <Button variant="outline" size="icon" aria-label={label}>
          <Link2 className="h-4 w-4" aria-hidden="true" />
        </Button>
      </PopoverTrigger>
      <PopoverContent className="w-80">
        <Input
          autoFocus
          aria-label="Search services"
          placeholder="Search services..."
          value={query}
          onChange={(event) => setQuery(event.target.value)}
        />
        {linked ? (
          <Button
            variant="ghost"
            size="sm"
            className="mt-2 w-full justify-start"
            onClick={() => {
              onUnlink();
              setOpen(false);
            }}
          >
            <Unlink className="h-4 w-4" aria-hidden="true" /> Unlink service
          </Button>
        ) : null}
        <ul className="mt-2 max-h-64 overflow-y-auto" aria-label="Services">
          {loading ? <li className="px-2 py-2 text-sm text-muted-foreground">Loading...</li> : null}
          {!loading && matches.length === 0 ? (
            <li className="px-2 py-2 text-sm text-muted-foreground">No matching services</li>
          ) : null}
          {matches.map((entry) => (
            <li key={entry.id}>
              <button
                type="button"
                className="w-full rounded-sm px-2 py-1.5 text-left text-sm hover:bg-muted"
                onClick={() => {
                  onLink(entry);
                  setOpen(false);
                }}
              >
                <span className="block font-medium">{entry.name}</span>
                {/* SKU and price tell apart entries of the same name. */}
                <span className="block text-xs text-muted-foreground">
                  {[entry.sku ? `SKU ${entry.sku}` : '', formatMoney(entry.price, entry.currency, { maximumFractionDigits: 4 })]
                    .filter(Boolean)
                    .join(' · ')}
                </span>
                {entry.description ? <span className="block text-xs text-muted-foreground">{entry.description}</span> : null}
              </button>
            </li>
          ))}
        </ul>
        <PopoverClose asChild>
          <Button variant="outline" size="sm" className="mt-2 w-full">
            Close
          </Button>
        </PopoverClose>
      </PopoverContent>
    </Popover>
  );
}
