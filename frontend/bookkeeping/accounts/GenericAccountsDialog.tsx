// Adds the baseline chart in one go, skipping names the portfolio already has.
import { useEffect, useState } from 'react';
import { useAuth } from '@/core/auth/AuthState';
import { Button, Dialog } from '@/core/ui';
import type { LedgerAccount } from './accountRules';
import { genericRows, type GenericRow } from './genericAccounts';
import { createRow, GenericRowList } from './GenericRowList';

export function GenericAccountsDialog({
  open,
  onOpenChange,
  accounts,
  onCreated,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  accounts: LedgerAccount[];
  onCreated: () => void;
}) {
  const { currentPortfolio } = useAuth();
  const [rows, setRows] = useState<GenericRow[]>([]);
  const [sending, setSending] = useState(false);
  const [created, setCreated] = useState(0);

  // Rebuilt against every new list: rows created a moment ago then show as duplicates.
  useEffect(() => {
    if (open) setRows(genericRows(accounts));
  }, [open, accounts]);
  useEffect(() => {
    if (!open) setCreated(0);
  }, [open]);

  const available = rows.filter((row) => !row.duplicate).length;
  const chosen = rows.filter((row) => row.selected && !row.duplicate);

  const createSelected = async () => {
    if (!currentPortfolio) return;
    setSending(true);
    let count = 0;
    for (const row of chosen) {
      setRows((all) => all.map((r) => (r.key === row.key ? { ...r, status: 'creating' } : r)));
      const outcome = await createRow(currentPortfolio.id, row);
      if (outcome.status === 'success') count += 1;
      setRows((all) => all.map((r) => (r.key === row.key ? { ...r, ...outcome } : r)));
    }
    setCreated((n) => n + count);
    setSending(false);
    onCreated();
  };

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => (!sending ? onOpenChange(next) : undefined)}
      title="Add Generic Accounts"
      className="max-w-2xl"
    >
      <div className="space-y-4">
        <div className="max-h-[50vh] overflow-y-auto">
          <GenericRowList
            rows={rows}
            disabled={sending}
            onToggle={(key, selected) => setRows((all) => all.map((r) => (r.key === key ? { ...r, selected } : r)))}
          />
        </div>
        <p className="text-sm">
          {created > 0 ? `Created ${created} / ${available + created}` : `Select accounts to create (${available} available)`}
        </p>
        <p className="text-xs text-muted-foreground">
          Baseline chart suitable for most small businesses. Customize further using the wizard or manual adds.
        </p>
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={() => onOpenChange(false)} disabled={sending}>
            Close
          </Button>
          <Button onClick={() => void createSelected()} disabled={sending || chosen.length === 0}>
            Create Selected
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
