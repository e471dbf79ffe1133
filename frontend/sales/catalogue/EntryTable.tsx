import { Archive, MoreHorizontal, Pencil, RotateCcw, Trash2 } from 'lucide-react';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { Button, TableHead } from '@/core/ui';
import { Badge } from '@/core/ui/Feedback';
import { Menu, MenuContent, MenuItem, MenuTrigger } from '@/core/ui/Menu';
import { billingLabel, type CatalogueEntry } from './catalogueRules';

/** A catalogue price in its own currency (en-ZA format); a price that is not a number shows "—". */
export function catalogueMoney(value: unknown, currency: string): string {
  const amount = typeof value === 'number' ? value : typeof value === 'string' && value.trim() ? Number(value) : NaN;
  return Number.isFinite(amount) ? formatMoney(amount, currency || 'ZAR') : '—';
}

export default function EntryTable({
  entries,
  busyId,
  onEdit,
  onToggleActive,
  onDelete,
}: {
  entries: CatalogueEntry[];
  /** The entry whose archive or restore is running. */
  busyId: number | null;
  onEdit: (entry: CatalogueEntry) => void;
  onToggleActive: (entry: CatalogueEntry) => void;
  onDelete: (entry: CatalogueEntry) => void;
}) {
  return (
    <div className="overflow-x-auto">
      <table className="w-full text-sm">
        <TableHead columns={['Name', 'Price', 'Billing', 'SKU', 'Usage', 'Status', 'Created', '']} cellClassName="px-3 py-2" />
        <tbody>
          {entries.map((entry) => (
            <tr key={entry.id} className="border-b border-border last:border-0" data-testid={`entry-${entry.id}`}>
              <td className="px-3 py-2">
                <div className="flex items-center gap-2 font-medium">
                  <span
                    className="h-2.5 w-2.5 shrink-0 rounded-full"
                    style={{ backgroundColor: entry.color }}
                    aria-hidden="true"
                  />
                  {entry.name}
                </div>
                {entry.description ? <div className="text-xs text-muted-foreground">{entry.description}</div> : null}
              </td>
              <td className="px-3 py-2">
                <div>{catalogueMoney(entry.price, entry.currency)}</div>
                <div className="text-xs text-muted-foreground">{entry.currency}</div>
              </td>
              <td className="px-3 py-2">{billingLabel(entry)}</td>
              <td className="px-3 py-2">{entry.sku || '-'}</td>
              <td className="px-3 py-2">{entry.usage_count || 0}</td>
              <td className="px-3 py-2">
                {/* The menu closes on select, so the running archive or restore shows here. */}
                {busyId === entry.id ? (
                  <Badge tone="muted">{entry.is_active ? 'Archiving...' : 'Restoring...'}</Badge>
                ) : (
                  <Badge tone={entry.is_active ? 'success' : 'muted'}>{entry.is_active ? ' Active' : ' Inactive'}</Badge>
                )}
              </td>
              <td className="px-3 py-2">{formatDate(entry.created_at, '-')}</td>
              <td className="px-3 py-2">
                <Menu>
                  <MenuTrigger asChild>
                    <Button variant="ghost" size="icon" aria-label={`Actions for ${entry.name}`}>
                      <MoreHorizontal className="h-4 w-4" aria-hidden="true" />
                    </Button>
                  </MenuTrigger>
                  <MenuContent>
                    <MenuItem onSelect={() => onEdit(entry)}>
                      <Pencil className="h-4 w-4" aria-hidden="true" /> Edit
                    </MenuItem>
                    <MenuItem disabled={busyId === entry.id} onSelect={() => onToggleActive(entry)}>
                      {entry.is_active ? (
                        <>
                          <Archive className="h-4 w-4" aria-hidden="true" /> Archive
                        </>
                      ) : (
                        <>
                          <RotateCcw className="h-4 w-4" aria-hidden="true" /> Restore
                        </>
                      )}
                    </MenuItem>
                    <MenuItem className="text-destructive" onSelect={() => onDelete(entry)}>
                      <Trash2 className="h-4 w-4" aria-hidden="true" /> Delete
                    </MenuItem>
                  </MenuContent>
                </Menu>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
