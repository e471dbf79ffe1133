// VAT for a registered vendor: category B set in the VAT settings, invoices with a standard and
// a zero-rated line, an expense allocated with input VAT, the VAT201 for March-April opened to
// the invoices behind box 1, the audit report downloaded, the return marked filed, and a new
// invoice dated inside the filed period refused.
import { expectNoSeriousA11yViolations } from "../harness/a11y";
import { expect, test } from "../harness/fixtures";

test("a VAT return is read, drilled into, downloaded and filed", async ({
  signedIn,
  service,
}) => {
  test.setTimeout(120_000);
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;

  await page.goto("/bookkeeping/vat");
  await expect(
    page.getByRole("heading", { name: "VAT", level: 1 }),
  ).toBeVisible();
  await page.getByLabel("Registered for VAT").check();
  await page.getByLabel("VAT number").fill("4123456789");
  await page.getByLabel("Registration date").fill("2026-01-01");
  await page.getByLabel("Tax period category").selectOption("B");
  await page.getByRole("button", { name: "Save VAT settings" }).click();
  await expect(page.getByText("VAT settings saved.")).toBeVisible();
  await expect(page.getByTestId("vat-returns")).toBeVisible();
  await expectNoSeriousA11yViolations(page, "VAT settings");

  // The books post from 1 January 2026.
  await service.api.expectOk(
    "POST",
    `${base}/bookkeeping/posting-settings/create-missing`,
    {},
    token,
  );
  const settings = await service.api.expectOk(
    "GET",
    `${base}/bookkeeping/posting-settings`,
    undefined,
    token,
  );
  const version = (settings.data as { settings: { version: number } }).settings
    .version;
  await service.api.expectOk(
    "PUT",
    `${base}/bookkeeping/posting-settings`,
    { cutover_date: "2026-01-01", version },
    token,
  );
  const client = await service.api.expectOk(
    "POST",
    `${base}/clients`,
    {
      first_name: "Thandi",
      company: "Mokoena Holdings",
      email: "t@example.test",
    },
    token,
  );
  const clientId = (client.data as { client: { id: number } }).client.id;
  const invoice = (number: string, date: string) =>
    service.api.call(
      "POST",
      `${base}/invoices`,
      {
        client_id: clientId,
        invoice_number: number,
        status: "sent",
        issue_date: date,
        due_date: "2099-01-01",
        items: [
          {
            description: "Consulting",
            quantity: 1,
            unit_price: "1000.00",
            vat_code: "SR",
          },
          {
            description: "Export freight",
            quantity: 1,
            unit_price: "500.00",
            vat_code: "ZR",
          },
        ],
      },
      token,
    );
  expect((await invoice("INV-1", "2026-03-05")).status).toBe(201);
  const second = await invoice("INV-2", "2026-04-02");
  expect(second.status).toBe(201);
  // INV-2 credited in part: 200 of its consulting line, 30 VAT, in the invoice's own period.
  const credited = (
    second.json as {
      data: { invoice: { id: number; items: { id: number }[] } };
    }
  ).data.invoice;
  await service.api.expectOk(
    "POST",
    `${base}/invoices/${credited.id}/credit-notes`,
    {
      reason: "Part of the consulting was not delivered",
      credit_date: "2026-04-10",
      lines: [{ invoice_item_id: credited.items[0].id, amount: "200.00" }],
    },
    token,
  );

  // An expense of 1 150 incl. VAT allocated in the journal with the input code: 150 VAT input.
  await page.goto("/bookkeeping/journal");
  await expect(
    page.getByRole("heading", { name: "Journal Entry", level: 1 }),
  ).toBeVisible();
  await page.getByLabel("Date *").fill("2026-03-12");
  await page.getByLabel("Reference").fill("BILL-1");
  await page.getByLabel("Narration *").fill("Stationery");
  await page
    .getByLabel("Line 1 account")
    .selectOption({ label: "6150 - Payment Gateway Fees" });
  await page.getByLabel("Line 1 debit").fill("1150");
  await page.getByLabel("Line 1 VAT code").selectOption("IN");
  await page
    .getByLabel("Line 2 account")
    .selectOption({ label: "1000 - Bank Account" });
  await page.getByLabel("Line 2 credit").fill("1150");
  await expectNoSeriousA11yViolations(page, "journal entry with a VAT code");
  await page.getByRole("button", { name: "Post entry" }).click();
  await expect(page).not.toHaveURL(/\/bookkeeping\/journal$/);

  await page.goto("/bookkeeping/vat/returns/2026-04-30");
  await expect(
    page.getByRole("heading", { name: /VAT201/, level: 1 }),
  ).toBeVisible();
  // Box 1: 2 x 1 150 incl. less the credit note's 230 = 2 070; box 4: 300 - 30 = 270;
  // box 2: 1 000 zero-rated; box 15: 150; box 20: 270 - 150 = 120.
  await expect(page.getByTestId("vat-box-1")).toContainText(/2\s?070[.,]00/);
  await expect(page.getByTestId("vat-box-4")).toContainText(/270[.,]00/);
  await expect(page.getByTestId("vat-box-2")).toContainText(/1\s?000[.,]00/);
  await expect(page.getByTestId("vat-box-15")).toContainText(/150[.,]00/);
  await expect(page.getByTestId("vat-box-20")).toContainText(/120[.,]00/);
  await expect(page.getByTestId("vat-control")).toContainText(
    /difference R\s?0[.,]00/,
  );
  await page.getByRole("button", { name: "Box 1", exact: true }).click();
  const entries = page.getByTestId("vat-box-entries");
  await expect(entries).toContainText("INV-1");
  await expect(entries).toContainText("INV-2");
  await expect(entries).toContainText("CN-");
  await expectNoSeriousA11yViolations(page, "VAT return");

  const audit = page.getByTestId("vat-audit");
  await expect(audit).toContainText("Standard-rated purchases");
  await expect(audit).toContainText("BILL-1");

  const download = page.waitForEvent("download");
  await page.getByRole("button", { name: "Audit report (CSV)" }).click();
  expect((await download).suggestedFilename()).toBe("vat-audit-2026-04-30.csv");

  await page.getByLabel("Submitted on").fill("2026-05-20");
  await page.getByLabel("Submission reference").fill("SUB-2026-04");
  await page.getByRole("button", { name: "Mark as filed" }).click();
  await expect(page.getByTestId("vat-filed")).toContainText("SUB-2026-04");

  const refused = await invoice("INV-3", "2026-04-10");
  expect(refused.status).toBe(409);
  expect(refused.json.message).toMatch(/has been filed/);

  await page.reload();
  await expect(page.getByTestId("vat-filed")).toContainText("SUB-2026-04");
  await expect(page.getByTestId("vat-box-1")).toContainText(/2\s?070[.,]00/);
});
